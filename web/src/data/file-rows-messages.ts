import type { DatasetProfile } from './dataset-profile'
import type { EncodedRowBatch } from './row-batch-body'

/** What the page asks of the file reader in the background. */
export type FileRowsRequest =
  | { type: 'profile'; file: File }
  | { type: 'rows'; file: File; columns: number; batchSize: number }
  | { type: 'next' }

/** What the background file reader answers; a batch comes as the request body that sends it. */
export type FileRowsReply =
  | { type: 'profile'; profile: DatasetProfile }
  | { type: 'batch'; batch: EncodedRowBatch }
  | { type: 'end'; rows: number }
  | { type: 'error'; message: string }
