import { Query } from 'appwrite'
import { appwriteDatabases } from '../core/appwrite'
import { getAccountIdentity } from '../core/identity'
import { DATABASE_ID } from '../core/settings'
import type { KnowledgeDataset } from './integration-types'

const USER_SETTINGS = 'llm_user_settings'

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '')

async function userSettingDocuments(userId: string, limit: number): Promise<Record<string, unknown>[]> {
  const { documents } = await appwriteDatabases.listDocuments(DATABASE_ID, USER_SETTINGS, [
    Query.equal('userId', userId),
    Query.limit(limit),
  ])
  return documents as Record<string, unknown>[]
}

/** The knowledge datasets of the signed-in user; empty when signed out or on any failure. */
export async function listKnowledgeDatasets(): Promise<KnowledgeDataset[]> {
  try {
    const identity = await getAccountIdentity()
    if (!identity) return []
    const documents = await userSettingDocuments(identity.userId, 50)
    return documents
      .filter((document) => textOf(document.datasetId) !== '')
      .map((document) => ({
        id: textOf(document.$id),
        name: textOf(document.name) || textOf(document.datasetId),
        datasetId: textOf(document.datasetId),
      }))
  } catch {
    return []
  }
}

/** The user's knowledge dataset id (`datasetId`, else `dataset_id` of the first setting); empty when none or on failure. */
export async function findKnowledgeDatasetId(userId: string): Promise<string> {
  try {
    const [first] = await userSettingDocuments(userId, 1)
    return first ? textOf(first.datasetId) || textOf(first.dataset_id) : ''
  } catch {
    return ''
  }
}
