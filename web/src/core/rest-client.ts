import { errorFromBody, networkError } from './api-error'
import { getAuthHeader, clearAuthCache } from './auth-header'
import { hostFetch } from './host-fetch'
import { API_URL } from './settings'

async function decodeJson(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text())
  } catch {
    return {}
  }
}

/** Default JSON content type, then the auth header, then the caller's headers; later names win. */
async function requestHeaders(callerHeaders: HeadersInit | undefined, forceNewJwt: boolean): Promise<Headers> {
  const headers = new Headers({ 'Content-Type': 'application/json', ...(await getAuthHeader(forceNewJwt)) })
  new Headers(callerHeaders).forEach((value, name) => headers.set(name, value))
  return headers
}

/**
 * Calls the REST API at `path` (appended to the API base URL) and returns the decoded JSON body:
 * `null` for 204 and an empty object for a body that is not JSON. A 401 is retried once with a new
 * JWT; every failure raises an ApiError.
 */
export async function apiRequest<T = unknown>(path: string, options: RequestInit = {}, isRetry = false): Promise<T> {
  const headers = await requestHeaders(options.headers, isRetry)
  let response: Response
  try {
    response = await hostFetch(API_URL + path, { ...options, credentials: 'include', headers })
  } catch {
    throw networkError()
  }
  if (response.status === 401 && !isRetry) {
    clearAuthCache()
    return apiRequest<T>(path, options, true)
  }
  if (!response.ok) throw errorFromBody(response.status, await decodeJson(response))
  if (response.status === 204) return null as T
  return (await decodeJson(response)) as T
}

function withJsonBody(method: string, body: unknown): RequestInit {
  return body === undefined ? { method } : { method, body: JSON.stringify(body) }
}

export function apiGet<T = unknown>(path: string): Promise<T> {
  return apiRequest<T>(path, { method: 'GET' })
}

export function apiPost<T = unknown>(path: string, body?: unknown): Promise<T> {
  return apiRequest<T>(path, withJsonBody('POST', body))
}

export function apiPut<T = unknown>(path: string, body?: unknown): Promise<T> {
  return apiRequest<T>(path, withJsonBody('PUT', body))
}

/** DELETE never carries a body; a second argument is accepted and ignored. */
export function apiDelete<T = unknown>(path: string, _ignoredBody?: unknown): Promise<T> {
  return apiRequest<T>(path, { method: 'DELETE' })
}
