import { isRecord } from './json-fields'

/** What an answer's question sent to a language model: the `sentToModel` member of its structured result. */
export interface SentToModel {
  host: string
  model: string
  question: string
  columnNames: number
  sampleValues: number
  lastQuery?: unknown
}

/** The record of what left this machine, when the structured result carries a well-formed one. */
export function sentToModelOf(richResponse: unknown): SentToModel | null {
  if (!isRecord(richResponse) || !isRecord(richResponse.sentToModel)) return null
  const sent = richResponse.sentToModel
  if (typeof sent.host !== 'string' || typeof sent.model !== 'string') return null
  if (typeof sent.columnNames !== 'number' || typeof sent.sampleValues !== 'number') return null
  return sent as unknown as SentToModel
}

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`
}

/** "Sent to 127.0.0.1:11434 (llama3): your question, 9 column names, 34 sample values". */
export function sentLine(sent: SentToModel): string {
  const parts = ['your question', counted(sent.columnNames, 'column name', 'column names'), counted(sent.sampleValues, 'sample value', 'sample values')]
  if (isRecord(sent.lastQuery)) parts.push("the conversation's last query")
  return `Sent to ${sent.host} (${sent.model}): ${parts.join(', ')}`
}
