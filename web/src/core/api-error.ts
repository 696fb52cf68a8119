/** The one error of REST calls; its message is shown to users unchanged. */
export class ApiError extends Error {
  /** HTTP status; 0 when the API was unreachable. */
  readonly status: number
  /** "NETWORK" when the API was unreachable, otherwise the API's own error code, if it sent one. */
  readonly code?: string

  constructor(message: string, status: number, code?: string) {
    super(message)
    this.name = 'ApiError'
    this.status = status
    this.code = code
  }
}

/** Raised when a request never reached the API. */
export function networkError(): ApiError {
  return new ApiError('Cannot reach the Halvex API. Check your connection or the API CORS allowlist.', 0, 'NETWORK')
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined
}

/** Builds the error of a non-2xx answer from its decoded body. */
export function errorFromBody(status: number, body: unknown): ApiError {
  const fields = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {}
  const message = nonEmptyText(fields.error) ?? nonEmptyText(fields.message) ?? `Request failed (${status})`
  const code = typeof fields.code === 'string' || typeof fields.code === 'number' ? String(fields.code) : undefined
  return new ApiError(message, status, code)
}
