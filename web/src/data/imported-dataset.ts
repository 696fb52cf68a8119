import type { FieldProfile } from './dataset-profile'

/** One imported file, kept by the chat for the rest of the conversation. */
export interface ImportedDataset {
  sourceName: string
  /** Absent when the file was not imported for analytics. */
  integrationId?: string
  rowCount: number
  /** Absent when the file was not imported for analytics. */
  storedRows?: number
  headers: string[]
  fields: FieldProfile[]
  preview: Record<string, string>[]
  aiFeed: boolean
  /** The knowledge upload succeeded. */
  knowledge: boolean
  knowledgeError?: string
  /** The server kept only the file's first rows. */
  partial?: boolean
}
