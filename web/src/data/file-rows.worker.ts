/// <reference lib="webworker" />
import { profileFileStreaming, readFileRowBatches } from './file-rows'
import type { FileRowsReply, FileRowsRequest } from './file-rows-messages'

/**
 * Reads files off the page's thread: a profile, or the data rows in batches. A batch is posted
 * only after the page asked for the next one, so the page never holds more than one batch.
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
    readFileRowBatches(request.file, request.columns, request.batchSize, (rows) => {
      const asked = new Promise<void>((resolve) => (next = resolve))
      post({ type: 'batch', rows })
      return asked
    }).then(
      (rows) => post({ type: 'end', rows }),
      (error: unknown) => post(failure(error)),
    )
  }
}
