/** Members of a JSON object as received from storage or the server; any member may be missing or of any type. */
export type JsonRecord = Record<string, unknown>

/** Whether the value is a JSON object (not null, not an array). */
export function isRecord(value: unknown): value is JsonRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The value when it is a JSON object, else an empty one. */
export function asRecord(value: unknown): JsonRecord {
  return isRecord(value) ? value : {}
}
