import { isRecord, type JsonRecord } from '../core/json-record'

/** Small readers for JSON records whose members may be missing or of any type. */
export type Fields = JsonRecord
export { isRecord }

/** A string, number or boolean as text; anything else (objects included) gives undefined. */
export function asText(value: unknown): string | undefined {
  if (typeof value === 'string') return value
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value)
  return undefined
}

/** The first of `values` that is a non-empty text (or a number, as text). */
export function firstText(...values: unknown[]): string | undefined {
  for (const value of values) {
    const text = asText(value)
    if (text !== undefined && text !== '') return text
  }
  return undefined
}

export function finiteNumber(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined
}

/** A record as it is, or the decoding of its JSON text; null for anything else. */
export function recordOrJson(value: unknown): Fields | null {
  if (isRecord(value)) return value
  if (typeof value !== 'string') return null
  try {
    const decoded: unknown = JSON.parse(value)
    return isRecord(decoded) ? decoded : null
  } catch {
    return null
  }
}

/** The body of a response as JSON; a body that is not JSON counts as an empty object. */
export async function decodeJsonBody(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text())
  } catch {
    return {}
  }
}
