import { apiPost } from '../core/api'
import { getAccountIdentity } from '../core/identity'
import { findKnowledgeDatasetId } from './knowledge-datasets'
import type { UserFile } from './tabular-file'

export interface KnowledgeUploadResult {
  documentId: string
  datasetId: string
  sourceName: string
}

const MIME_FALLBACK = 'application/octet-stream'

/** The file's bytes as Base64: the payload of its data URL. */
function readBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => {
      const url = String(reader.result ?? '')
      const comma = url.indexOf(',')
      resolve(comma >= 0 ? url.slice(comma + 1) : url)
    }
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the file.'))
    reader.readAsDataURL(file)
  })
}

function idText(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : ''
}

/** Uploads any file as a document into the signed-in user's knowledge dataset. */
export async function uploadFileToKnowledge(file: UserFile): Promise<KnowledgeUploadResult> {
  const identity = await getAccountIdentity()
  if (!identity) throw new Error('You need to be signed in to upload knowledge.')
  if (!identity.organisationId) throw new Error('Your workspace is not ready yet. Finish onboarding first.')
  const datasetId = await findKnowledgeDatasetId(identity.userId)
  if (!datasetId) {
    throw new Error('No knowledge dataset is configured for this account. Set one up in the portal AI settings first.')
  }
  const response = await apiPost<{ document?: { id?: unknown }; id?: unknown } | null>('/agent/knowledge', {
    action: 'uploadDocument',
    datasetId,
    fileName: file.name,
    mimeType: file.type || MIME_FALLBACK,
    base64: await readBase64(file),
  })
  const documentId = idText(response?.document?.id) || idText(response?.id)
  if (!documentId) throw new Error('The knowledge service accepted the upload but returned no document id.')
  return { documentId, datasetId, sourceName: file.name }
}
