import type { ListChange } from '../core/stored-list'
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
  results?: { endpointId?: string; ok?: boolean; error?: string }[]
}

export function testResultText(response: TestResponse | null | undefined): string {
  const summary = (response?.results ?? [])
    .map((result) => `${result.endpoint}: ${result.rows} sample rows, ${result.elapsedMs}ms`)
    .join(' · ')
  return summary ? `Connection verified — ${summary}` : 'Connection verified.'
}

/** The distinct error texts of failed results, joined by "; ". */
function failureReasons(results: readonly { ok?: boolean; error?: string }[]): string {
  const reasons = results.filter((result) => result.ok === false && typeof result.error === 'string' && result.error !== '')
  return [...new Set(reasons.map((result) => result.error))].join('; ')
}

/**
 * The record after a fetch, and the result line. "Last synced" moves only when an endpoint was
 * fetched: a fetch whose every endpoint failed leaves the times of the last good one.
 */
export function applyFetchResult(
  record: IntegrationConfig,
  response: FetchResponse | null | undefined,
  now: string,
): { record: IntegrationConfig; ok: boolean; text: string } {
  const results = Array.isArray(response?.results) ? response.results : []
  const failed = results.filter((result) => result.ok === false)
  const stored = results.reduce((sum, result) => sum + (typeof result.stored === 'number' ? result.stored : 0), 0)
  const syncedAt = typeof response?.syncedAt === 'string' && response.syncedAt !== '' ? response.syncedAt : now
  const endpoints = endpointsOf(record).map((endpoint) => {
    const result = results.find((candidate) => candidate.endpointId === endpoint.id)
    if (!result) return endpoint
    return {
      ...endpoint,
      ...(result.ok === false ? {} : { lastSyncAt: syncedAt }),
      lastSyncStatus: result.ok === false ? 'error' : 'success',
      lastSyncMessage: result.error || `Stored ${result.stored ?? 0} records`,
    }
  })
  const fetchedAny = results.length === 0 || failed.length < results.length
  const updated: IntegrationConfig = {
    ...record,
    ...(fetchedAny ? { lastSyncAt: syncedAt } : {}),
    lastSyncStatus: failed.length > 0 ? 'error' : 'success',
    endpoints,
  }
  const text =
    `Fetched and stored ${stored} record(s)` +
    (failed.length > 0 ? `; ${failed.length} endpoint(s) failed: ${failed.map((result) => result.error).join('; ')}` : '.')
  return { record: updated, ok: failed.length === 0, text }
}

/**
 * The record after a knowledge sync, the result line and the audit summary. A failure keeps its
 * reasons (the failed endpoints' errors) in the line and on the record; "last synced" moves only
 * when records were written or nothing failed.
 */
export function applyKnowledgeSyncResult(
  record: IntegrationConfig,
  response: KnowledgeSyncResponse | null | undefined,
  now: string,
): { record: IntegrationConfig; ok: boolean; text: string; auditSummary: string } {
  const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : undefined)
  const created = count(response?.created) ?? 0
  const failed = count(response?.failed) ?? 0
  const total = count(response?.total) ?? created + failed
  const ok = failed === 0
  const reasons = failureReasons(Array.isArray(response?.results) ? response.results : [])
  const because = reasons ? `: ${reasons}` : ''
  const updated: IntegrationConfig = { ...record, lastKbSyncStatus: ok ? 'success' : 'error' }
  if (ok || created > 0) updated.lastKbSyncAt = now
  if (ok) delete updated.lastKbSyncMessage
  else updated.lastKbSyncMessage = `${failed} of ${total} failed${because}`
  return {
    record: updated,
    ok,
    text: `Synced ${created}/${total} records to the knowledge base${failed !== 0 ? `, ${failed} failed${because}` : ''}.`,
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

/** The change that replaces an existing record in place or adds a new one at the end. */
export function upsertIntegration(record: IntegrationConfig): ListChange<IntegrationConfig> {
  return (list) =>
    list.some((entry) => entry.id === record.id) ? list.map((entry) => (entry.id === record.id ? record : entry)) : [...list, record]
}

/** The change that updates the record with this id as it is stored; a record deleted meanwhile stays deleted. */
export function replaceIntegration(id: string, update: (record: IntegrationConfig) => IntegrationConfig): ListChange<IntegrationConfig> {
  return (list) => list.map((entry) => (entry.id === id ? update(entry) : entry))
}

/** The change that removes the record with this id. */
export function removeIntegration(id: string): ListChange<IntegrationConfig> {
  return (list) => list.filter((entry) => entry.id !== id)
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
