/**
 * An event-stream response body that a test writes piece by piece, like a server that answers
 * while the page reads. An abort of the request's signal fails the body the way the page's fetch
 * does.
 */
export function scriptedStream(signal?: AbortSignal | null) {
  const encoder = new TextEncoder()
  let controller!: ReadableStreamDefaultController<Uint8Array>
  let open = true
  const body = new ReadableStream<Uint8Array>({
    start(streamController) {
      controller = streamController
    },
  })
  const fail = (error: unknown): void => {
    if (!open) return
    open = false
    controller.error(error)
  }
  signal?.addEventListener('abort', () => fail(new DOMException('The operation was aborted.', 'AbortError')))

  return {
    response: (): Response => new Response(body, { headers: { 'Content-Type': 'text/event-stream' } }),
    /** Sends text (one or more lines) as one chunk. */
    write(text: string): void {
      if (open) controller.enqueue(encoder.encode(text))
    },
    /** Sends one data line holding `event`. */
    send(event: Record<string, unknown>): void {
      this.write(`data: ${JSON.stringify(event)}\n`)
    },
    close(): void {
      if (!open) return
      open = false
      controller.close()
    },
    fail,
  }
}

export type ScriptedStream = ReturnType<typeof scriptedStream>

/** A complete event-stream response made of the given chunks. */
export function eventStreamResponse(...chunks: string[]): Response {
  const stream = scriptedStream()
  chunks.forEach((chunk) => stream.write(chunk))
  stream.close()
  return stream.response()
}
