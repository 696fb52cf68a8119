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

/** An error code rather than a sentence: lower-case words joined by underscores. */
const ERROR_CODE = /^[a-z][a-z0-9]*(_[a-z0-9]+)+$/

/** Builds the error of a non-2xx answer from its decoded body. */
export function errorFromBody(status: number, body: unknown): ApiError {
  const fields = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {}
  const error = nonEmptyText(fields.error)
  const explained = nonEmptyText(fields.message)
  // An answer such as {"error": "dataset_storage_full", "message": "..."} names its code in `error`.
  const errorIsCode = error !== undefined && explained !== undefined && ERROR_CODE.test(error)
  const message = (errorIsCode ? explained : error) ?? explained ?? `Request failed (${status})`
  const code = typeof fields.code === 'string' || typeof fields.code === 'number' ? String(fields.code) : errorIsCode ? error : undefined
  return new ApiError(message, status, code)
}
