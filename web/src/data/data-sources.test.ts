import { afterEach, describe, expect, it, vi } from 'vitest'
import { catalogueEntries, datasetCatalogue, listDataSources } from './data-sources'
import { countIntegrationData } from './integration-counts'
import { readIntegrationConfigs } from './integration-configs'
import type { IntegrationConfig, RecordGroupCount } from './integration-types'
import { listKnowledgeDatasets } from './knowledge-datasets'
import { fakeDatasets } from './testing/fake-datasets'
import { fakeWorkspace } from './testing/fake-workspace'

afterEach(() => vi.unstubAllGlobals())

const counts = (entries: [string, number, string?][]) =>
  new Map<string, RecordGroupCount>(entries.map(([key, count, syncedAt]) => [key, { count, ...(syncedAt ? { syncedAt } : {}) }]))

describe('catalogue entries', () => {
  it('counts a file import through its endpoint group and lists it once', () => {
    const file: IntegrationConfig = { id: 'file_1', name: 'sales', type: 'csv', endpoints: [], lastSyncAt: 't0' }
    expect(catalogueEntries([file], counts([['file_1::csv_sales.csv', 301, 't1']]))).toEqual([
      { id: 'src:integration:file_1', name: 'sales', category: 'file', format: 'CSV', structured: true, status: 'ready', recordCount: 301, aiFeedEnabled: true, integrationId: 'file_1', lastSyncedAt: 't0' },
    ])
  })

  it("takes each source's true rows from the service's datasets, one entry per source", () => {
    const file: IntegrationConfig = { id: 'file_1', name: 'sales', type: 'csv', endpoints: [], lastSyncAt: 't0' }
    const erp: IntegrationConfig = { id: 'erp', name: 'ERP', endpoints: [{ id: 'e1', label: 'Orders', lastSyncAt: 't3' }] }
    const sales = { id: 'file_1', name: 'sales', type: 'csv', rows: 50_000, columns: [{ name: 'amount', kind: 'number' as const }], importedAt: 't7', kept: true }
    const orphan = { id: 'old_feed', name: 'Old feed', type: 'custom', rows: 12, columns: [], importedAt: '', kept: false }
    const erpWhole = { id: 'erp', name: 'ERP', type: 'custom', rows: 9, columns: [], importedAt: '', kept: false }
    const entries = datasetCatalogue([file, erp], [sales, orphan, erpWhole], counts([['erp::e1', 9, 't4'], ['file_1::csv_sales.csv', 301]]))
    expect(entries.map((entry) => [entry.id, entry.name, entry.recordCount, entry.lastSyncedAt, entry.dataset?.id])).toEqual([
      ['src:integration:file_1', 'sales', 50_000, 't7', 'file_1'],
      ['src:integration:erp:e1', 'Orders', 9, 't3', undefined],
      ['src:dataset:old_feed::', 'Old feed', 12, undefined, 'old_feed'],
    ])
  })

  it.each([
    ['disabled wins over a failed sync', { enabled: false, lastSyncStatus: 'error' }, 'disabled'],
    ['a failed sync', { lastSyncStatus: 'error' }, 'error'],
    ['enabled missing', {}, 'ready'],
  ])('integration without endpoints: %s', (_name, fields, status) => {
    expect(catalogueEntries([{ id: 'a', ...fields }], new Map())[0]).toMatchObject({ status, name: 'Untitled source', format: 'CUSTOM', category: 'connected' })
  })

  it('builds one entry per endpoint with its status, count and time, and skips groups they cover', () => {
    const config: IntegrationConfig = {
      id: 'erp',
      name: 'ERP',
      type: 'sage',
      enabled: false,
      ai_feed_enabled: false,
      endpoints: [
        { id: 'e1', label: 'Orders', dataType: 'orders', lastSyncAt: 't9' },
        { id: 'e2' },
        { id: 'e3', lastSyncAt: 't2', lastSyncStatus: 'error' },
      ],
    }
    const entries = catalogueEntries([config], counts([['erp::e2', 4, 't5'], ['erp::e1', 2, 't6'], ['gone::x', 1], ['::orphan', 3]]))
    expect(entries.map((entry) => [entry.id, entry.name, entry.format, entry.status, entry.recordCount, entry.lastSyncedAt, entry.aiFeedEnabled])).toEqual([
      ['src:integration:erp:e1', 'Orders', 'ORDERS', 'ready', 2, 't9', false],
      ['src:integration:erp:e2', 'ERP', 'SAGE', 'pending', 4, 't5', false],
      ['src:integration:erp:e3', 'ERP', 'SAGE', 'error', 0, 't2', false],
      ['src:dataset:gone::x', 'x', 'DATASET', 'ready', 1, undefined, true],
    ])
  })
})

describe('catalogue reads', () => {
  it('reads the configuration from the organisation scope as JSON text or as an array, and falls back to the user scope', async () => {
    const workspace = fakeWorkspace()
    const owner = { userId: 'user-1', organisationId: 'org-1' }
    workspace.settings.push({ user_id: 'user-1', organisation_id: 'org-1', setting_key: 'integrations_config', setting_value: '[{"id":"a"}]' })
    expect(await readIntegrationConfigs(owner)).toEqual([{ id: 'a' }])
    workspace.settings[0].setting_value = [{ id: 'b' }]
    expect(await readIntegrationConfigs(owner)).toEqual([{ id: 'b' }])
    workspace.settings[0].setting_value = '{not json'
    // The user-scope read also sees organisation settings; the user's own is stored first here.
    workspace.settings.unshift({ user_id: 'user-1', setting_key: 'integrations_config', setting_value: '[{"id":"user"}]' })
    expect(await readIntegrationConfigs(owner)).toEqual([{ id: 'user' }])
  })

  it('reads an empty list when settings fail unless the read is strict', async () => {
    const workspace = fakeWorkspace()
    workspace.state.failSettingsRead = true
    expect(await readIntegrationConfigs({ userId: 'user-1', organisationId: 'org-1' })).toEqual([])
    await expect(readIntegrationConfigs({ userId: 'user-1', organisationId: 'org-1' }, true)).rejects.toThrow('Settings are unavailable')
  })

  it("counts every record of each group, also groups beyond the organisation's newest 200 documents", async () => {
    const workspace = fakeWorkspace()
    const record = (integration: string, endpoint: string, at: number) => ({
      integration_id: integration,
      endpoint_id: endpoint,
      organisation_id: 'org-1',
      synced_at: `s${String(at).padStart(4, '0')}`,
      $createdAt: String(at).padStart(4, '0'),
    })
    for (let index = 0; index < 257; index += 1) workspace.collections.integration_data.push(record('old_file', 'csv_old.csv', index))
    for (let index = 0; index < 215; index += 1) workspace.collections.integration_data.push(record('i', 'e', 1000 + index))
    workspace.collections.integration_data.push(record('erp', 'e9', 1), { integration_id: 'other', organisation_id: 'org-2', $createdAt: '9999' })
    const configs = [{ id: 'old_file', endpoints: [] }, { id: 'erp', endpoints: [{ id: 'e9' }, { id: 'never' }] }]
    expect([...(await countIntegrationData({ organisationId: 'org-1' }, configs))]).toEqual([
      ['i::e', { count: 215, syncedAt: 's1214' }],
      ['old_file::csv_old.csv', { count: 257, syncedAt: 's0256' }],
      ['erp::e9', { count: 1 }],
    ])
    expect((await countIntegrationData({})).size).toBe(0)
  })

  it("lists the service's datasets with their true rows, and counts records where the server has no dataset list", async () => {
    const workspace = fakeWorkspace()
    workspace.settings.push({ user_id: 'user-1', organisation_id: 'org-1', setting_key: 'integrations_config', setting_value: '[{"id":"file_1","name":"sales","type":"csv"}]' })
    for (let index = 0; index < 301; index += 1) workspace.collections.integration_data.push({ integration_id: 'file_1', endpoint_id: 'csv_sales.csv', organisation_id: 'org-1', $createdAt: String(index) })
    expect((await listDataSources()).map((entry) => [entry.id, entry.recordCount])).toEqual([['src:integration:file_1', 301]])
    const datasets = fakeDatasets()
    workspace.state.restRoute = datasets.route
    datasets.datasets.push({ id: 'file_1', name: 'sales', type: 'csv', rows: 20_000, columns: [], importedAt: 't', kept: true, data: [] })
    expect((await listDataSources()).map((entry) => [entry.id, entry.recordCount, entry.dataset?.kept])).toEqual([['src:integration:file_1', 20_000, true]])
  })

  it('lists a workspace without an organisation with zero counts and no dataset entries', async () => {
    const workspace = fakeWorkspace({ organisationId: '' })
    workspace.settings.push({ user_id: 'user-1', setting_key: 'integrations_config', setting_value: '[{"id":"a","name":"Shop","type":"csv"}]' })
    workspace.collections.integration_data.push({ integration_id: 'a', endpoint_id: 'csv_x.csv', organisation_id: '' })
    expect(await listDataSources()).toEqual([expect.objectContaining({ id: 'src:integration:a', name: 'Shop', category: 'file', recordCount: 0 })])
  })

  it('lists the good entries of a configuration list that also holds values of the wrong kind', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const workspace = fakeWorkspace({ organisationId: '' })
    const stored = [null, 7, 'text', [], { name: 'No id' }, { id: 'a', name: 'Shop', type: 'csv', endpoints: 'none' }]
    workspace.settings.push({ user_id: 'user-1', setting_key: 'integrations_config', setting_value: JSON.stringify(stored) })
    expect(await listDataSources()).toEqual([expect.objectContaining({ id: 'src:integration:a', name: 'Shop', category: 'file' })])
    expect(console.warn).toHaveBeenCalledTimes(6)
  })

  it('gives nothing when signed out', async () => {
    fakeWorkspace({ account: null })
    expect(await listDataSources()).toEqual([])
    expect(await listKnowledgeDatasets()).toEqual([])
  })

  it('lists the knowledge datasets that have a dataset id', async () => {
    const workspace = fakeWorkspace()
    workspace.collections.llm_user_settings.push(
      { $id: 'k1', userId: 'user-1', datasetId: 'ds-1', name: 'Docs' },
      { $id: 'k2', userId: 'user-1', datasetId: 'ds-2' },
      { $id: 'k3', userId: 'user-1', datasetId: '' },
      { $id: 'k4', userId: 'user-2', datasetId: 'ds-4' },
    )
    expect(await listKnowledgeDatasets()).toEqual([
      { id: 'k1', name: 'Docs', datasetId: 'ds-1' },
      { id: 'k2', name: 'ds-2', datasetId: 'ds-2' },
    ])
  })
})
