import type { Dataset } from './datasets-api'
/** Records of the workspace's sources: configurations, stored records and catalogue entries. */

/** One endpoint of a connected system. */
export interface IntegrationEndpoint {
  id: string
  label?: string
  dataUrl?: string
  method?: string
  headers?: unknown[]
  dataType?: string
  responsePath?: string
  lastSyncAt?: string
  lastSyncStatus?: string
  lastSyncMessage?: string
  [key: string]: unknown
}

/** One element of the `integrations_config` list; unknown keys are kept when it is written back. */
export interface IntegrationConfig {
  id: string
  name?: string
  type?: string
  grantType?: string
  tokenUrl?: string
  clientId?: string
  clientSecret?: string
  apiKey?: string
  username?: string
  password?: string
  scope?: string
  endpoints?: IntegrationEndpoint[]
  enabled?: boolean
  ai_feed_enabled?: boolean
  push_to_knowledge?: boolean
  ai_objective?: string
  ai_instruction?: string
  lastSyncAt?: string
  lastSyncStatus?: string
  lastKbSyncAt?: string
  lastKbSyncStatus?: string
  lastKbSyncMessage?: string
  [key: string]: unknown
}

/** One stored record of an integration or imported file (collection `integration_data`). */
export interface IntegrationDataDocument {
  integration_id: string
  endpoint_id: string
  source_type: string
  data_type: string
  organisation_id: string
  raw_data: string
  record_key: string
  label: string
  synced_at: string
}

/** One catalogue entry. */
export interface DataSource {
  id: string
  name: string
  category: 'file' | 'connected' | 'dataset' | 'knowledge'
  format: string
  structured: boolean
  status: string
  recordCount: number
  aiFeedEnabled: boolean
  aiKnowledge?: boolean
  integrationId: string
  endpointId?: string
  dataType?: string
  lastSyncedAt?: string
  /** What the service keeps of the source: its true rows, columns and last import. */
  dataset?: Dataset
}

/** A knowledge dataset of the user (collection `llm_user_settings`). */
export interface KnowledgeDataset {
  id: string
  name: string
  datasetId: string
}

/** Stored-record count of one group (integration id "::" endpoint id) and its newest time. */
export interface RecordGroupCount {
  count: number
  syncedAt?: string
}

/** The setting key of the workspace's configuration list. */
export const INTEGRATIONS_CONFIG_KEY = 'integrations_config'
