import { getAccountIdentity, type AccountIdentity } from '../core/identity'
import { listDatasets, type Dataset } from './datasets-api'
import { countIntegrationData } from './integration-counts'
import { readIntegrationConfigs } from './integration-configs'
import type { DataSource, IntegrationConfig, IntegrationEndpoint, RecordGroupCount } from './integration-types'

const UNTITLED = 'Untitled source'

function endpointsOf(config: IntegrationConfig): IntegrationEndpoint[] {
  return Array.isArray(config.endpoints) ? config.endpoints : []
}

/** Records of an integration without endpoints: its own group, else every group under its id. */
function integrationRecordCount(id: string, counts: ReadonlyMap<string, RecordGroupCount>): number {
  const own = counts.get(`${id}::`)?.count ?? 0
  if (own > 0) return own
  let sum = 0
  for (const [key, group] of counts) if (key.startsWith(`${id}::`)) sum += group.count
  return sum
}

function configEntries(config: IntegrationConfig, counts: ReadonlyMap<string, RecordGroupCount>): DataSource[] {
  const category = config.type === 'csv' || config.type === 'excel' ? 'file' : 'connected'
  const aiFeedEnabled = config.ai_feed_enabled !== false
  const endpoints = endpointsOf(config)
  if (endpoints.length === 0) {
    const status = config.enabled === false ? 'disabled' : config.lastSyncStatus === 'error' ? 'error' : 'ready'
    return [
      {
        id: `src:integration:${config.id}`,
        name: config.name || UNTITLED,
        category,
        format: (config.type || 'custom').toUpperCase(),
        structured: true,
        status,
        recordCount: integrationRecordCount(config.id, counts),
        aiFeedEnabled,
        integrationId: config.id,
        ...(config.lastSyncAt ? { lastSyncedAt: config.lastSyncAt } : {}),
      },
    ]
  }
  return endpoints.map((endpoint) => {
    const group = counts.get(`${config.id}::${endpoint.id}`)
    const status = endpoint.lastSyncStatus === 'error' ? 'error' : endpoint.lastSyncAt ? 'ready' : 'pending'
    const lastSyncedAt = endpoint.lastSyncAt || group?.syncedAt
    return {
      id: `src:integration:${config.id}:${endpoint.id}`,
      name: endpoint.label || config.name || UNTITLED,
      category,
      format: (endpoint.dataType || config.type || 'custom').toUpperCase(),
      structured: true,
      status,
      recordCount: group?.count ?? 0,
      aiFeedEnabled,
      integrationId: config.id,
      endpointId: endpoint.id,
      ...(endpoint.dataType ? { dataType: endpoint.dataType } : {}),
      ...(lastSyncedAt ? { lastSyncedAt } : {}),
    }
  })
}

/**
 * The catalogue built from the configuration list and the record counts: configuration entries
 * in list and endpoint order, then one dataset entry for each counted group that no entry stands for.
 */
export function catalogueEntries(
  configs: readonly IntegrationConfig[],
  counts: ReadonlyMap<string, RecordGroupCount>,
): DataSource[] {
  const entries = configs.flatMap((config) => configEntries(config, counts))
  const covered = new Set(entries.map((entry) => `${entry.integrationId}::${entry.endpointId ?? ''}`))
  // An integration without endpoints stands for every group under its id (a file's records carry the file's name as endpoint id).
  const wholeIntegrations = new Set(entries.filter((entry) => entry.endpointId === undefined).map((entry) => entry.integrationId))
  for (const [key, group] of counts) {
    const split = key.indexOf('::')
    const integrationId = key.slice(0, split)
    const endpointId = key.slice(split + 2)
    if (integrationId === '' || covered.has(key) || wholeIntegrations.has(integrationId)) continue
    entries.push({
      id: `src:dataset:${key}`,
      name: endpointId || integrationId,
      category: 'dataset',
      format: 'DATASET',
      structured: true,
      status: 'ready',
      recordCount: group.count,
      aiFeedEnabled: true,
      integrationId,
      endpointId,
      ...(group.syncedAt ? { lastSyncedAt: group.syncedAt } : {}),
    })
  }
  return entries
}

/**
 * The catalogue with the service's datasets: each source's true rows (an integration with endpoints
 * keeps its per-endpoint record counts), and the dataset itself on the entry that stands for it.
 */
export function datasetCatalogue(
  configs: readonly IntegrationConfig[],
  datasets: readonly Dataset[],
  endpointCounts: ReadonlyMap<string, RecordGroupCount>,
): DataSource[] {
  const withEndpoints = new Set(configs.filter((config) => endpointsOf(config).length > 0).map((config) => config.id))
  const counts = new Map<string, RecordGroupCount>()
  for (const dataset of datasets) {
    if (withEndpoints.has(dataset.id)) continue
    counts.set(`${dataset.id}::`, { count: dataset.rows, ...(dataset.importedAt ? { syncedAt: dataset.importedAt } : {}) })
  }
  for (const [key, group] of endpointCounts) if (withEndpoints.has(key.slice(0, key.indexOf('::')))) counts.set(key, group)
  const byId = new Map(datasets.map((dataset) => [dataset.id, dataset]))
  return catalogueEntries(configs, counts).map((entry) => {
    const dataset = entry.endpointId ? undefined : byId.get(entry.integrationId)
    if (!dataset) return entry
    const name = entry.category === 'dataset' ? dataset.name : entry.name
    return { ...entry, name, dataset, ...(dataset.importedAt ? { lastSyncedAt: dataset.importedAt } : {}) }
  })
}

/** The service's datasets of the organisation; undefined when the server has no such list. */
async function datasetsOf(identity: AccountIdentity): Promise<Dataset[] | undefined> {
  if (!identity.organisationId) return undefined
  try {
    return await listDatasets(identity.organisationId)
  } catch {
    return undefined
  }
}

/**
 * Every data source of the signed-in user's workspace, each once, with true counts: the service's
 * datasets where it lists them, else the stored records counted per group. Empty when signed out.
 * Never fails.
 */
export async function listDataSources(): Promise<DataSource[]> {
  const identity = await getAccountIdentity()
  if (!identity) return []
  const [configs, datasets] = await Promise.all([readIntegrationConfigs(identity), datasetsOf(identity)])
  if (!datasets) return catalogueEntries(configs, await countIntegrationData(identity, configs))
  const needsEndpointCounts = configs.some((config) => endpointsOf(config).length > 0)
  const endpointCounts = needsEndpointCounts ? await countIntegrationData(identity, configs) : new Map<string, RecordGroupCount>()
  return datasetCatalogue(configs, datasets, endpointCounts)
}
