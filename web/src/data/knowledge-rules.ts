import { agentPrompt } from '../conversations/agent-prompts'

/** A document of a knowledge dataset as the REST API lists it. */
export interface KnowledgeDocument {
  id: string
  name: string
  indexing_status?: string
  word_count?: number
}

export const KNOWLEDGE_PAGE_SIZE = 10

/** Documents whose name contains the trimmed search text, compared in lower case. */
export function visibleDocuments(documents: KnowledgeDocument[], search: string): KnowledgeDocument[] {
  const needle = search.trim().toLowerCase()
  return needle ? documents.filter((document) => (document.name ?? '').toLowerCase().includes(needle)) : documents
}

export function pageCount(visible: number): number {
  return Math.max(1, Math.ceil(visible / KNOWLEDGE_PAGE_SIZE))
}

export function documentsOnPage(documents: KnowledgeDocument[], page: number): KnowledgeDocument[] {
  return documents.slice((page - 1) * KNOWLEDGE_PAGE_SIZE, page * KNOWLEDGE_PAGE_SIZE)
}

export function documentCountLine(count: number, searching: boolean): string {
  return `${count} document${count === 1 ? '' : 's'}${searching ? ' found' : ' in this knowledge base'}`
}

export function documentDetailLine(document: KnowledgeDocument): string {
  const status = document.indexing_status || 'indexed'
  return typeof document.word_count === 'number' ? `${status} · ${document.word_count.toLocaleString()} words` : status
}

export function feedPreferenceKey(datasetId: string): string {
  return `ai_instruction:knowledge_base:${datasetId}`
}

/** The stored preference is off only when its `ai_feed_enabled` is exactly false; text is parsed as JSON. */
export function feedPreferenceFromValue(value: unknown): boolean {
  const decoded: unknown = typeof value === 'string' ? JSON.parse(value) : value
  return !(typeof decoded === 'object' && decoded !== null && (decoded as { ai_feed_enabled?: unknown }).ai_feed_enabled === false)
}

/** The chat route that hands knowledge work to the agent, with the files' names when there are any. */
export function knowledgeChatPath(fileNames: string[]): string {
  const question =
    fileNames.length > 0
      ? agentPrompt('knowledge-page.summarise-files', { files: fileNames.join(', ') })
      : agentPrompt('knowledge-page.add-document')
  return `/?intent=knowledge&q=${encodeURIComponent(question)}`
}
