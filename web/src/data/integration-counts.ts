import { Query } from 'appwrite'
import { appwriteDatabases } from '../core/appwrite'
import { DATABASE_ID } from '../core/settings'
import type { RecordGroupCount } from './integration-types'

/** Only the newest documents are counted; there is no paging. */
const COUNTED_DOCUMENTS = 200

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '')

/**
 * Stored records per group ("<integration id>::<endpoint id>") among the organisation's newest
 * 200 documents, in the order the groups are first met; each group's time is its newest
 * document's. Nothing without an organisation or when the query fails.
 */
export async function countIntegrationData(owner: { organisationId?: string }): Promise<Map<string, RecordGroupCount>> {
  const counts = new Map<string, RecordGroupCount>()
  if (!owner.organisationId) return counts
  try {
    const { documents } = await appwriteDatabases.listDocuments(DATABASE_ID, 'integration_data', [
      Query.equal('organisation_id', owner.organisationId),
      Query.limit(COUNTED_DOCUMENTS),
      Query.orderDesc('$createdAt'),
    ])
    for (const document of documents as Record<string, unknown>[]) {
      const key = `${textOf(document.integration_id)}::${textOf(document.endpoint_id)}`
      const group = counts.get(key)
      if (group) group.count += 1
      else {
        const syncedAt = textOf(document.synced_at) || textOf(document.$createdAt)
        counts.set(key, { count: 1, ...(syncedAt ? { syncedAt } : {}) })
      }
    }
    return counts
  } catch {
    return new Map()
  }
}
