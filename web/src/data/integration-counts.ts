import { Query } from 'appwrite'
import { appwriteDatabases } from '../core/appwrite'
import { DATABASE_ID } from '../core/settings'
import type { IntegrationConfig, RecordGroupCount } from './integration-types'

/** The newest documents read to find the groups and their latest times. */
const NEWEST_DOCUMENTS = 200

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '')
const groupKey = (document: Record<string, unknown>) => `${textOf(document.integration_id)}::${textOf(document.endpoint_id)}`
const timeOf = (document: Record<string, unknown>) => textOf(document.synced_at) || textOf(document.$createdAt)

interface ListedDocuments {
  total: number
  documents: Record<string, unknown>[]
}

async function listRecords(queries: string[]): Promise<ListedDocuments> {
  const { total, documents } = await appwriteDatabases.listDocuments(DATABASE_ID, 'integration_data', queries)
  return { total, documents: documents as Record<string, unknown>[] }
}

/**
 * The true number of records of each group ("<integration id>::<endpoint id>"), from the document
 * list's `total`. The groups are those among the organisation's newest 200 documents (each with its
 * newest time), then each configured endpoint's group and, for an integration without endpoints, the
 * group of its newest record. A group whose count cannot be read keeps the count of its documents
 * among the newest 200. Nothing without an organisation or when the first query fails.
 */
export async function countIntegrationData(
  owner: { organisationId?: string },
  configs: readonly IntegrationConfig[] = [],
): Promise<Map<string, RecordGroupCount>> {
  const counts = new Map<string, RecordGroupCount>()
  const { organisationId } = owner
  if (!organisationId) return counts
  const ofOrganisation = Query.equal('organisation_id', organisationId)
  try {
    const { documents } = await listRecords([ofOrganisation, Query.limit(NEWEST_DOCUMENTS), Query.orderDesc('$createdAt')])
    for (const document of documents) {
      const key = groupKey(document)
      const group = counts.get(key)
      if (group) group.count += 1
      else {
        const syncedAt = timeOf(document)
        counts.set(key, { count: 1, ...(syncedAt ? { syncedAt } : {}) })
      }
    }
  } catch {
    return new Map()
  }

  const countGroup = async (key: string) => {
    const split = key.indexOf('::')
    const { total } = await listRecords([ofOrganisation, Query.equal('integration_id', key.slice(0, split)), Query.equal('endpoint_id', key.slice(split + 2)), Query.limit(1)])
    const group = counts.get(key)
    // Records without an endpoint id cannot be matched by it: never count below what was seen.
    if (group) group.count = Math.max(group.count, total)
    else if (total > 0) counts.set(key, { count: total })
  }
  /** An integration without endpoints stores its records under one group: the one of its newest record. */
  const findGroup = async (integrationId: string) => {
    const { total, documents } = await listRecords([ofOrganisation, Query.equal('integration_id', integrationId), Query.limit(1), Query.orderDesc('$createdAt')])
    const newest = documents[0]
    if (!newest || counts.has(groupKey(newest))) return
    const syncedAt = timeOf(newest)
    counts.set(groupKey(newest), { count: total, ...(syncedAt ? { syncedAt } : {}) })
  }
  const known = new Set(counts.keys())
  const lookups: Promise<void>[] = [...known].map(countGroup)
  for (const config of configs) {
    const endpoints = Array.isArray(config.endpoints) ? config.endpoints : []
    if (endpoints.length === 0) {
      if (![...known].some((key) => key.startsWith(`${config.id}::`))) lookups.push(findGroup(config.id))
    } else {
      for (const endpoint of endpoints) if (!known.has(`${config.id}::${endpoint.id}`)) lookups.push(countGroup(`${config.id}::${endpoint.id}`))
    }
  }
  // A lookup that fails leaves its group as the newest documents counted it.
  await Promise.allSettled(lookups)
  return counts
}
