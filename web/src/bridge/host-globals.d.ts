/** Arguments of one bridge call: a JSON object; a Uint8Array member travels as bytes. */
type HalvexInvokeArgs = Record<string, unknown>

/** The invoke entry the desktop host places on every page it serves, before page scripts run. */
interface HalvexHostEntry {
  /**
   * Calls the host operation `cmd` ("plugin:<service>|<operation>"). Resolves with the operation's
   * JSON result, or a Uint8Array for byte results; rejects with an Error carrying the host's text.
   */
  invoke(cmd: string, args?: HalvexInvokeArgs, options?: Record<string, unknown>): Promise<unknown>
}

/** The host's internal object for removing event listeners. */
interface HalvexHostInternals {
  unregisterListener(event: string, id: number): void
}

interface Window {
  __HALVEX_HOST__?: HalvexHostEntry
  __HALVEX_HOST_INTERNALS__?: HalvexHostInternals
}
