/// <reference lib="webworker" />
import { profileFileStreaming, readEncodedRowBatches } from './file-rows'
import type { FileRowsReply, FileRowsRequest } from './file-rows-messages'

/**
 * Reads files off the page's thread: a profile, or the data rows in batches, each already the
 * request body that sends it and handed over (not copied) to the page. A batch is posted only
 * after the page asked for the next one, so the page never holds more than one batch.
 */
const scope = self as unknown as DedicatedWorkerGlobalScope
let next: (() => void) | undefined

const post = (reply: FileRowsReply) => scope.postMessage(reply)
const failure = (error: unknown): FileRowsReply => ({
  type: 'error',
  message: error instanceof Error && error.message ? error.message : 'Could not read this file',
})

scope.onmessage = (event: MessageEvent<FileRowsRequest>) => {
  const request = event.data
  if (request.type === 'next') {
    const resume = next
    next = undefined
    resume?.()
  } else if (request.type === 'profile') {
    profileFileStreaming(request.file).then(
      (profile) => post({ type: 'profile', profile }),
      (error: unknown) => post(failure(error)),
    )
  } else {
    readEncodedRowBatches(request.file, request.columns, request.batchSize, (batch) => {
      const asked = new Promise<void>((resolve) => (next = resolve))
      scope.postMessage({ type: 'batch', batch } satisfies FileRowsReply, [batch.body.buffer])
      return asked
    }).then(
      (rows) => post({ type: 'end', rows }),
      (error: unknown) => post(failure(error)),
    )
  }
}
