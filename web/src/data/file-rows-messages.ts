import type { DatasetProfile } from './dataset-profile'

/** What the page asks of the file reader in the background. */
export type FileRowsRequest =
  | { type: 'profile'; file: File }
  | { type: 'rows'; file: File; columns: number; batchSize: number }
  | { type: 'next' }

/** What the background file reader answers. */
export type FileRowsReply =
  | { type: 'profile'; profile: DatasetProfile }
  | { type: 'batch'; rows: string[][] }
  | { type: 'end'; rows: number }
  | { type: 'error'; message: string }
