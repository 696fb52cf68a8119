/** The largest request body of a batch the service takes. */
export const IMPORT_BATCH_BYTES = 8 * 1024 * 1024

/** A batch of rows as the request body that carries it: `{"rows": [[…], …]}` in UTF-8. */
export interface EncodedRowBatch {
  body: Uint8Array<ArrayBuffer>
  rows: number
}

const encoder = new TextEncoder()

/**
 * The request bodies of `rows`, in order: one body for all of them, or (when that would pass
 * `maxBytes`) the rows split in halves until each body fits. A single row longer than `maxBytes`
 * is sent as it is, for the service to refuse with its own message.
 */
export function encodeRowBatch(rows: readonly (readonly string[])[], maxBytes = IMPORT_BATCH_BYTES): EncodedRowBatch[] {
  const body = encoder.encode(JSON.stringify({ rows }))
  if (body.byteLength <= maxBytes || rows.length <= 1) return [{ body, rows: rows.length }]
  const half = Math.ceil(rows.length / 2)
  return [...encodeRowBatch(rows.slice(0, half), maxBytes), ...encodeRowBatch(rows.slice(half), maxBytes)]
}
