import type { DatasetProfile } from './dataset-profile'
import { profileFileStreaming, readEncodedRowBatches } from './file-rows'
import type { FileRowsReply, FileRowsRequest } from './file-rows-messages'
import type { EncodedRowBatch } from './row-batch-body'
import type { UserFile } from './tabular-file'

/** Raised when no background reader could be started; the work then runs on the page's thread. */
class NoWorker extends Error {}

function startWorker(): Worker {
  if (typeof Worker === 'undefined') throw new NoWorker()
  try {
    return new Worker(new URL('./file-rows.worker.ts', import.meta.url), { type: 'module' })
  } catch {
    // A page whose origin may not start workers (some embedded schemes) reads on its own thread.
    throw new NoWorker()
  }
}

/**
 * Runs one request in a new background reader and hands each reply to `onReply` until it returns a
 * result. A reader that fails to load before its first reply raises `NoWorker`.
 */
function inWorker<T>(request: FileRowsRequest, onReply: (reply: FileRowsReply, worker: Worker) => Promise<T | undefined> | T | undefined): Promise<T> {
  const worker = startWorker()
  return new Promise<T>((resolve, reject) => {
    let answered = false
    const done = (finish: () => void) => {
      worker.terminate()
      finish()
    }
    worker.onerror = (event) => {
      event.preventDefault()
      done(() => reject(answered ? new Error(event.message || 'Could not read this file') : new NoWorker()))
    }
    worker.onmessage = (event: MessageEvent<FileRowsReply>) => {
      answered = true
      const reply = event.data
      if (reply.type === 'error') return done(() => reject(new Error(reply.message)))
      Promise.resolve(onReply(reply, worker)).then(
        (result) => {
          if (result !== undefined) done(() => resolve(result))
        },
        (error: unknown) => done(() => reject(error)),
      )
    }
    worker.postMessage(request)
  })
}

/** The file as a worker receives it: a File keeps its name through the message. */
const asFile = (file: UserFile): File => (file instanceof File ? file : new File([file], file.name))

async function orOnThisThread<T>(background: () => Promise<T>, here: () => Promise<T>): Promise<T> {
  try {
    return await background()
  } catch (error) {
    if (error instanceof NoWorker) return here()
    throw error
  }
}

/** Profiles a spreadsheet in a background reader (on the page's thread where none can run). */
export function profileInBackground(file: UserFile): Promise<DatasetProfile> {
  return orOnThisThread(
    () => inWorker<DatasetProfile>({ type: 'profile', file: asFile(file) }, (reply) => (reply.type === 'profile' ? reply.profile : undefined)),
    () => profileFileStreaming(file),
  )
}

/**
 * Reads a file's data rows in a background reader, in batches of at most `batchSize` rows of
 * `columns` texts, each as the request body that sends it; the next batch is handed over only once
 * `onBatch` has finished with the last. Returns the number of rows read. A failure of `onBatch`
 * stops the reader and is raised.
 */
export function readRowsInBackground(
  file: UserFile,
  columns: number,
  batchSize: number,
  onBatch: (batch: EncodedRowBatch) => Promise<void>,
): Promise<number> {
  return orOnThisThread(
    () =>
      inWorker<number>({ type: 'rows', file: asFile(file), columns, batchSize }, async (reply, worker) => {
        if (reply.type === 'end') return reply.rows
        if (reply.type !== 'batch') return undefined
        await onBatch(reply.batch)
        worker.postMessage({ type: 'next' } satisfies FileRowsRequest)
        return undefined
      }),
    () => readEncodedRowBatches(file, columns, batchSize, onBatch),
  )
}
