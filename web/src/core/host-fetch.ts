import { retryingLoader } from './retrying-loader'

/** Whether the page runs inside the desktop host (either of its bridge objects is present). */
export function isDesktopHost(): boolean {
  if (typeof window === 'undefined') return false
  return window.__HALVEX_HOST__ !== undefined || window.__HALVEX_HOST_INTERNALS__ !== undefined
}

/** Loads the host's HTTP binding on first use; a failed load is tried again on the next call. */
const loadHostHttpBinding = retryingLoader(() => import('../bridge/http'))

/**
 * The request function of every REST call. Inside the desktop host the request goes through the
 * host's HTTP service, which is free of the web view's cross-origin and cookie rules; its response
 * comes back whatever the status. Should the host path fail in any way, and everywhere outside the
 * host, the page's own fetch sends the request with the caller's unchanged options.
 */
export async function hostFetch(url: string, options: RequestInit = {}): Promise<Response> {
  if (isDesktopHost()) {
    try {
      const { fetch: fetchThroughHost } = await loadHostHttpBinding()
      const { credentials: _credentials, ...hostOptions } = options
      return await fetchThroughHost(url, hostOptions)
    } catch {
      // A transport failure of the host path costs one more attempt through the page's fetch.
    }
  }
  return fetch(url, options)
}
