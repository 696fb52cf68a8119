import { isDesktopHost } from '../core/host-fetch'
import { retryingLoader } from '../core/retrying-loader'

/** Loads the host's notification binding on first use; a failed load is tried again next time. */
const loadNotificationBinding = retryingLoader(() => import('../bridge/notification'))

/**
 * Whether the desktop host may show notifications, asking for the permission when it is not yet
 * given. Outside the desktop host, and on any failure, the answer is false.
 */
export async function ensureDesktopNotificationPermission(): Promise<boolean> {
  if (!isDesktopHost()) return false
  try {
    const binding = await loadNotificationBinding()
    if (await binding.isPermissionGranted()) return true
    return (await binding.requestPermission()) === 'granted'
  } catch {
    return false
  }
}

/**
 * Shows a desktop notification through the host; false when that is not possible. Never throws.
 * With `route` (an in-app fragment such as "#/c/<id>") a click focuses the window on that page.
 */
export async function showDesktopNotification(title: string, body: string, route?: string): Promise<boolean> {
  if (!(await ensureDesktopNotificationPermission())) return false
  try {
    const binding = await loadNotificationBinding()
    binding.sendNotification(route === undefined ? { title, body } : { title, body, data: { route } })
    return true
  } catch {
    return false
  }
}
