/** Marker word of the desktop host's private origin ("halvexhost://localhost"). */
const DESKTOP_HOST_MARKER = 'halvexhost'

/**
 * Human verification guards the web deployment only: pages served over http(s) from a host name
 * without the desktop host's marker word. The desktop host's own origin never needs it.
 */
export function isHumanVerificationRequired(location: Pick<Location, 'protocol' | 'hostname'> | undefined): boolean {
  if (!location) return false
  const web = location.protocol === 'http:' || location.protocol === 'https:'
  return web && !location.hostname.includes(DESKTOP_HOST_MARKER)
}

/** Decided once, when the UI loads. */
export const humanVerificationRequired = isHumanVerificationRequired(
  typeof window === 'undefined' ? undefined : window.location,
)

/** Token the widget reports where no check is needed (inside the desktop host). */
export const DESKTOP_VERIFICATION_TOKEN = 'desktop'
