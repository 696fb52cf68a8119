import { describe, expect, it } from 'vitest'
import {
  applyFetchResult,
  applyKnowledgeSyncResult,
  integrationSummaryLine,
  recordToSave,
  testResultText,
  upsertIntegration,
} from './integration-actions'
import { newEndpoint, newIntegration } from './integration-config'
import type { IntegrationConfig } from './integration-types'

function record(overrides: Partial<IntegrationConfig> = {}): IntegrationConfig {
  return {
    ...newIntegration(),
    id: 'int1',
    name: 'Orders API',
    endpoints: [
      { ...newEndpoint(), id: 'e1', label: 'Orders' },
      { ...newEndpoint(), id: 'e2', label: 'Items' },
      { ...newEndpoint(), id: 'e3', label: 'Untouched', lastSyncStatus: 'success', lastSyncMessage: 'Stored 4 records' },
    ],
    ...overrides,
  }
}

describe('testResultText', () => {
  it.each([
    [{ results: [{ endpoint: 'Orders', rows: 3, elapsedMs: 41 }, { endpoint: 'Items', rows: 0, elapsedMs: 7 }] },
      'Connection verified — Orders: 3 sample rows, 41ms · Items: 0 sample rows, 7ms'],
    [{ results: [] }, 'Connection verified.'],
    [{}, 'Connection verified.'],
  ])('%j → %s', (response, text) => expect(testResultText(response)).toBe(text))
})

describe('applyFetchResult', () => {
  it('counts stored records over every result and reports the failed endpoints as a failure', () => {
    const outcome = applyFetchResult(
      record(),
      {
        syncedAt: '2026-03-01T10:00:00.000Z',
        results: [
          { endpointId: 'e1', ok: true, stored: 12 },
          { endpointId: 'e2', ok: false, error: 'The endpoint answered 401 Unauthorized.' },
        ],
      },
      'now',
    )
    expect(outcome.ok).toBe(false)
    expect(outcome.text).toBe('Fetched and stored 12 record(s); 1 endpoint(s) failed: The endpoint answered 401 Unauthorized.')
    expect(outcome.record.lastSyncStatus).toBe('error')
    expect(outcome.record.lastSyncAt).toBe('2026-03-01T10:00:00.000Z')
    const [orders, items, untouched] = outcome.record.endpoints ?? []
    expect(orders).toMatchObject({ lastSyncStatus: 'success', lastSyncMessage: 'Stored 12 records', lastSyncAt: '2026-03-01T10:00:00.000Z' })
    expect(items).toMatchObject({ lastSyncStatus: 'error', lastSyncMessage: 'The endpoint answered 401 Unauthorized.' })
    expect(untouched).toEqual(record().endpoints?.[2])
  })

  it('succeeds when every endpoint stored, and falls back to now without a sync time', () => {
    const outcome = applyFetchResult(record(), { results: [{ endpointId: 'e1', ok: true, stored: 3 }] }, 'now')
    expect(outcome).toMatchObject({ ok: true, text: 'Fetched and stored 3 record(s).' })
    expect(outcome.record).toMatchObject({ lastSyncAt: 'now', lastSyncStatus: 'success' })
  })

  it('leaves the last sync times alone when every endpoint failed', () => {
    const before = record({ lastSyncAt: '2026-01-01T00:00:00.000Z' })
    const outcome = applyFetchResult(before, { syncedAt: 'later', results: [{ endpointId: 'e1', ok: false, error: 'Timed out' }] }, 'now')
    expect(outcome.ok).toBe(false)
    expect(outcome.record.lastSyncAt).toBe('2026-01-01T00:00:00.000Z')
    expect(outcome.record.lastSyncStatus).toBe('error')
    expect(outcome.record.endpoints?.[0]).toMatchObject({ lastSyncStatus: 'error', lastSyncMessage: 'Timed out' })
    expect(outcome.record.endpoints?.[0]?.lastSyncAt).toBeUndefined()
  })
})

describe('applyKnowledgeSyncResult', () => {
  const unreachable = { endpointId: 'e1', ok: false, error: 'orders.test did not answer' }
  it.each([
    [{ created: 5, failed: 0, total: 5 }, true, 'Synced 5/5 records to the knowledge base.', undefined, 'Synced 5/5 records to knowledge; 0 failed', 'now'],
    [{ created: 3, failed: 2 }, false, 'Synced 3/5 records to the knowledge base, 2 failed.', '2 of 5 failed', 'Synced 3/5 records to knowledge; 2 failed', 'now'],
    [{}, true, 'Synced 0/0 records to the knowledge base.', undefined, 'Synced 0/0 records to knowledge; 0 failed', 'now'],
    // A failure keeps its reason, and a sync that wrote nothing leaves "last synced" alone.
    [
      { created: 0, failed: 1, total: 1, results: [unreachable, { ...unreachable, endpointId: 'e2' }] },
      false,
      'Synced 0/1 records to the knowledge base, 1 failed: orders.test did not answer.',
      '1 of 1 failed: orders.test did not answer',
      'Synced 0/1 records to knowledge; 1 failed',
      'before',
    ],
  ])('%j', (response, ok, text, message, audit, syncedAt) => {
    const outcome = applyKnowledgeSyncResult(record({ lastKbSyncMessage: 'old', lastKbSyncAt: 'before' }), response, 'now')
    expect(outcome.ok).toBe(ok)
    expect(outcome.text).toBe(text)
    expect(outcome.auditSummary).toBe(audit)
    expect(outcome.record.lastKbSyncAt).toBe(syncedAt)
    expect(outcome.record.lastKbSyncStatus).toBe(ok ? 'success' : 'error')
    expect(outcome.record.lastKbSyncMessage).toBe(message)
    expect('lastKbSyncMessage' in outcome.record).toBe(message !== undefined)
  })
})

describe('saving', () => {
  it('trims the name and keeps only endpoints with a label or a data URL', () => {
    const edited = record({
      name: '  Orders API ',
      endpoints: [
        { ...newEndpoint(), id: 'a', label: ' ', dataUrl: '' },
        { ...newEndpoint(), id: 'b', label: '', dataUrl: 'https://x.test' },
      ],
    })
    const saved = recordToSave(edited)
    expect(saved.name).toBe('Orders API')
    expect(saved.endpoints?.map((endpoint) => endpoint.id)).toEqual(['b'])
  })

  it('replaces an existing record in place and adds a new one at the end', () => {
    const list = [record({ id: 'a' }), record({ id: 'b' })]
    expect(upsertIntegration(record({ id: 'a', name: 'Changed' }))(list).map((entry) => entry.name)).toEqual(['Changed', 'Orders API'])
    expect(upsertIntegration(record({ id: 'c' }))(list).map((entry) => entry.id)).toEqual(['a', 'b', 'c'])
  })
})

describe('integrationSummaryLine', () => {
  it.each([
    [{ type: 'csv', endpoints: [], lastSyncAt: 'not a date' }, 'csv · No endpoints · last synced not a date'],
    [{ type: 'custom', endpoints: [newEndpoint()] }, 'custom · 1 endpoint · last synced never'],
    [{ type: 'sap', endpoints: [newEndpoint(), newEndpoint()], lastSyncAt: 'a', lastKbSyncAt: 'b' }, 'sap · 2 endpoints · last synced b'],
  ])('%j', (overrides, line) => expect(integrationSummaryLine(record(overrides))).toBe(line))
})
