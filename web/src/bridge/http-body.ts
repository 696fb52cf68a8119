import { invoke } from './invoke'

/** Message of the error a cancelled host request ends with. */
export const REQUEST_CANCELLED = 'Request cancelled'

/** Flag byte that ends every body reply of the host: 1 marks the end of the body. */
const END_OF_BODY = 1

/** Turns one body reply of the host into bytes; the host may answer with any of these forms. */
export function replyBytes(reply: unknown): Uint8Array {
  const bytes =
    reply instanceof Uint8Array
      ? reply
      : reply instanceof ArrayBuffer
        ? new Uint8Array(reply)
        : Array.isArray(reply)
          ? Uint8Array.from(reply as number[])
          : null
  if (bytes === null || bytes.length === 0) {
    throw new TypeError('The desktop host sent a malformed response body chunk')
  }
  return bytes
}

/**
 * The body of a host response as a byte stream. Each pull reads the next chunk; a reply whose flag
 * byte is 1 ends the stream. Cancelling the stream, a failed read or an abort of `signal` drops the
 * rest of the body on the host, exactly once.
 */
export function hostBodyStream(rid: number, signal?: AbortSignal | null): ReadableStream<Uint8Array> {
  let settled = false
  let abortStream = (): void => undefined

  const settle = (): void => {
    settled = true
    signal?.removeEventListener('abort', abortStream)
  }
  const dropBody = (): void => {
    settle()
    invoke('plugin:http|fetch_cancel_body', { rid }).catch(() => undefined)
  }

  return new ReadableStream<Uint8Array>(
    {
      start(controller) {
        abortStream = () => {
          if (settled) return
          controller.error(new Error(REQUEST_CANCELLED))
          dropBody()
        }
        signal?.addEventListener('abort', abortStream)
      },
      async pull(controller) {
        let chunk: Uint8Array
        try {
          chunk = replyBytes(await invoke('plugin:http|fetch_read_body', { rid }))
        } catch (error) {
          if (settled) return
          controller.error(error)
          dropBody()
          return
        }
        if (settled) return
        const flagIndex = chunk.length - 1
        if (chunk[flagIndex] === END_OF_BODY) {
          settle()
          controller.close()
          return
        }
        controller.enqueue(chunk.slice(0, flagIndex))
      },
      cancel() {
        if (!settled) dropBody()
      },
    },
    // Read only when the consumer asks, one chunk at a time.
    { highWaterMark: 0 },
  )
}
