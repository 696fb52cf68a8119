import { isRecord } from '../core/json-record'
import { apiPost } from '../core/api'
import type { KnowledgeDocument } from './knowledge-rules'

/** The documents of one knowledge dataset (at most 100). */
export async function listKnowledgeDocuments(datasetId: string): Promise<KnowledgeDocument[]> {
  const response = await apiPost<{ data?: unknown } | null>('/agent/knowledge', {
    action: 'listDocuments',
    datasetId,
    maxDocuments: 100,
  })
  return Array.isArray(response?.data) ? knowledgeDocumentsOf(response.data) : []
}

/** The listed documents that have a text id and name; others are left out with a warning. */
export function knowledgeDocumentsOf(values: readonly unknown[]): KnowledgeDocument[] {
  return values.flatMap((value) => {
    if (!isRecord(value) || typeof value.id !== 'string' || value.id === '' || typeof value.name !== 'string') {
      console.warn('[knowledge] dropped a listed document without an id or a name', value)
      return []
    }
    return [
      {
        id: value.id,
        name: value.name,
        ...(typeof value.indexing_status === 'string' ? { indexing_status: value.indexing_status } : {}),
        ...(typeof value.word_count === 'number' && Number.isFinite(value.word_count) ? { word_count: value.word_count } : {}),
      },
    ]
  })
}

export async function deleteKnowledgeDocument(datasetId: string, documentId: string): Promise<void> {
  await apiPost('/agent/knowledge', { action: 'deleteDocument', datasetId, documentId })
}
