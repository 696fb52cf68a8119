import { apiPost } from '../core/api'
import type { KnowledgeDocument } from './knowledge-rules'

/** The documents of one knowledge dataset (at most 100). */
export async function listKnowledgeDocuments(datasetId: string): Promise<KnowledgeDocument[]> {
  const response = await apiPost<{ data?: unknown } | null>('/agent/knowledge', {
    action: 'listDocuments',
    datasetId,
    maxDocuments: 100,
  })
  return Array.isArray(response?.data) ? (response.data as KnowledgeDocument[]) : []
}

export async function deleteKnowledgeDocument(datasetId: string, documentId: string): Promise<void> {
  await apiPost('/agent/knowledge', { action: 'deleteDocument', datasetId, documentId })
}
