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

/** Whether a body has ended, failed or been dropped; shared with its unread-body release. */
interface BodyState {
  settled: boolean
}

/** Where body streams are registered so that a stream let go of unread has its body dropped on the host. */
export interface UnreadBodyRegistry {
  register(stream: object, dropIfUnread: () => void): void
}

/** Drops the rest of a body on the host, once. */
function bodyDropper(rid: number, state: BodyState): () => void {
  return () => {
    if (state.settled) return
    state.settled = true
    invoke('plugin:http|fetch_cancel_body', { rid }).catch(() => undefined)
  }
}

/**
 * Bodies the page never reads (a JSON answer nobody looks at, a failed call) would otherwise wait on
 * the host until it gives up on them; when their stream is garbage-collected the host is told at once.
 */
const collectedStreams: UnreadBodyRegistry =
  typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry<() => void>((dropIfUnread) => dropIfUnread())
    : { register: () => undefined }

/**
 * The body of a host response as a byte stream. Each pull reads the next chunk; a reply whose flag
 * byte is 1 ends the stream. Cancelling the stream, a failed read, an abort of `signal` or the
 * stream being collected unread drops the rest of the body on the host, exactly once.
 */
export function hostBodyStream(
  rid: number,
  signal?: AbortSignal | null,
  unreadBodies: UnreadBodyRegistry = collectedStreams,
): ReadableStream<Uint8Array> {
  // Kept apart from the stream's own closures: the registry's callback must not hold the stream.
  const state: BodyState = { settled: false }
  const drop = bodyDropper(rid, state)
  let abortStream = (): void => undefined

  const settle = (): void => {
    state.settled = true
    signal?.removeEventListener('abort', abortStream)
  }
  const dropBody = (): void => {
    signal?.removeEventListener('abort', abortStream)
    drop()
  }

  const stream = new ReadableStream<Uint8Array>(
    {
      start(controller) {
        abortStream = () => {
          if (state.settled) return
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
          if (state.settled) return
          controller.error(error)
          dropBody()
          return
        }
        if (state.settled) return
        const flagIndex = chunk.length - 1
        if (chunk[flagIndex] === END_OF_BODY) {
          settle()
          controller.close()
          return
        }
        controller.enqueue(chunk.slice(0, flagIndex))
      },
      cancel() {
        dropBody()
      },
    },
    // Read only when the consumer asks, one chunk at a time.
    { highWaterMark: 0 },
  )
  unreadBodies.register(stream, drop)
  return stream
}
