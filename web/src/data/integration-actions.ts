import { endpointsOf } from './integration-config'
import type { IntegrationConfig } from './integration-types'

/** Outcome of Test, Fetch or Sync, shown on the integration's card. */
export interface ActionResult {
  integrationId: string
  ok: boolean
  text: string
}

export interface TestResponse {
  results?: { endpoint?: string; rows?: number; elapsedMs?: number }[]
}

export interface FetchResponse {
  syncedAt?: string
  results?: { endpointId?: string; ok?: boolean; stored?: number; error?: string }[]
}

export interface KnowledgeSyncResponse {
  created?: number
  failed?: number
  total?: number
}

export function testResultText(response: TestResponse | null | undefined): string {
  const summary = (response?.results ?? [])
    .map((result) => `${result.endpoint}: ${result.rows} sample rows, ${result.elapsedMs}ms`)
    .join(' · ')
  return summary ? `Connection verified — ${summary}` : 'Connection verified.'
}

/** The record after a fetch, and the result line. */
export function applyFetchResult(
  record: IntegrationConfig,
  response: FetchResponse | null | undefined,
  now: string,
): { record: IntegrationConfig; ok: boolean; text: string } {
  const results = response?.results ?? []
  const failed = results.filter((result) => result.ok === false)
  const stored = results.reduce((sum, result) => sum + (result.stored ?? 0), 0)
  const syncedAt = response?.syncedAt
  const endpoints = endpointsOf(record).map((endpoint) => {
    const result = results.find((candidate) => candidate.endpointId === endpoint.id)
    if (!result) return endpoint
    return {
      ...endpoint,
      lastSyncAt: syncedAt,
      lastSyncStatus: result.ok ? 'success' : 'error',
      lastSyncMessage: result.error || `Stored ${result.stored ?? 0} records`,
    }
  })
  const updated: IntegrationConfig = {
    ...record,
    lastSyncAt: syncedAt || now,
    lastSyncStatus: failed.length > 0 ? 'error' : 'success',
    endpoints,
  }
  const text =
    `Fetched and stored ${stored} record(s)` +
    (failed.length > 0 ? `; ${failed.length} endpoint(s) failed: ${failed.map((result) => result.error).join('; ')}` : '.')
  return { record: updated, ok: failed.length === 0, text }
}

/** The record after a knowledge sync, the result line and the audit summary. */
export function applyKnowledgeSyncResult(
  record: IntegrationConfig,
  response: KnowledgeSyncResponse | null | undefined,
  now: string,
): { record: IntegrationConfig; ok: boolean; text: string; auditSummary: string } {
  const created = response?.created ?? 0
  const failed = response?.failed ?? 0
  const total = response?.total ?? created + failed
  const ok = failed === 0
  const updated: IntegrationConfig = { ...record, lastKbSyncAt: now, lastKbSyncStatus: ok ? 'success' : 'error' }
  if (ok) delete updated.lastKbSyncMessage
  else updated.lastKbSyncMessage = `${failed} of ${total} failed`
  return {
    record: updated,
    ok,
    text: `Synced ${created}/${total} records to the knowledge base${failed !== 0 ? `, ${failed} failed` : ''}.`,
    auditSummary: `Synced ${created}/${total} records to knowledge; ${failed} failed`,
  }
}

/** The record as saved: the name trimmed and only the endpoints with a label or a data URL. */
export function recordToSave(edited: IntegrationConfig): IntegrationConfig {
  return {
    ...edited,
    name: (edited.name ?? '').trim(),
    endpoints: endpointsOf(edited).filter((endpoint) => (endpoint.label ?? '').trim() !== '' || (endpoint.dataUrl ?? '').trim() !== ''),
  }
}

/** An existing record is replaced in place; a new one goes to the end. */
export function upsertIntegration(list: IntegrationConfig[], record: IntegrationConfig): IntegrationConfig[] {
  return list.some((entry) => entry.id === record.id)
    ? list.map((entry) => (entry.id === record.id ? record : entry))
    : [...list, record]
}

function localDateTime(value: string | undefined): string {
  if (!value) return 'never'
  const date = new Date(value)
  return Number.isNaN(date.getTime()) ? value : date.toLocaleString()
}

/** "<type> · <endpoints> · last synced <time>". */
export function integrationSummaryLine(record: IntegrationConfig): string {
  const count = endpointsOf(record).length
  const endpoints = count === 0 ? 'No endpoints' : `${count} endpoint${count > 1 ? 's' : ''}`
  return `${record.type} · ${endpoints} · last synced ${localDateTime(record.lastKbSyncAt || record.lastSyncAt)}`
}
