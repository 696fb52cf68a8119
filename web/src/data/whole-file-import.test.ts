import { afterEach, describe, expect, it, vi } from 'vitest'
import { jsonResponse } from '../test/page-fetch'
import { profileTable } from './dataset-profile'
import { profileFileStreaming } from './file-rows'
import type { ImportProgress } from './import-progress'
import { fakeDatasets } from './testing/fake-datasets'
import { fakeWorkspace, requestBodyText } from './testing/fake-workspace'
import { ImportCancelled, importColumns, importWholeFile } from './whole-file-import'

afterEach(() => {
  vi.unstubAllGlobals()
})

const csvFile = (rows: number, name = 'sales.csv') =>
  new File([`id,region,amount\n${Array.from({ length: rows }, (_, index) => `${index},${index % 2 ? 'North' : 'South'},${index * 2}`).join('\n')}\n`], name, {
    type: 'text/csv',
  })

function workspaceWithDatasets() {
  const workspace = fakeWorkspace()
  const datasets = fakeDatasets()
  workspace.state.restRoute = datasets.route
  return { workspace, datasets }
}

const requestsTo = (workspace: ReturnType<typeof fakeWorkspace>, pattern: RegExp) =>
  workspace.calls.filter((call) => pattern.test(new URL(call.url).pathname)).map((call) => ({ method: call.init?.method ?? 'GET', body: call.init?.body ? JSON.parse(requestBodyText(call.init.body)) : undefined }))

describe('importWholeFile', () => {
  it('streams every row in batches of 5,000 with progress and leaves the records and configuration to the service', async () => {
    const { workspace, datasets } = workspaceWithDatasets()
    const file = csvFile(12_001)
    const profile = await profileFileStreaming(file)
    const progress: ImportProgress[] = []
    let clock = 1000
    const result = await importWholeFile(file, profile, { aiFeed: true, pushToKnowledge: false, onProgress: (step) => progress.push(step), now: () => (clock += 500) })

    expect(result).toEqual({ integrationId: 'file_1', sourceName: 'sales', rowCount: 12_001, storedRows: 12_001, headers: ['id', 'region', 'amount'], partial: false })
    const [start] = requestsTo(workspace, /\/datasets\/imports$/)
    expect(start.body).toEqual({
      organisationId: 'org-1',
      name: 'sales.csv',
      type: 'csv',
      columns: [
        { name: 'id', kind: 'number' },
        { name: 'region', kind: 'text' },
        { name: 'amount', kind: 'number' },
      ],
      totalRows: 12_001,
      aiFeedEnabled: true,
      pushToKnowledge: false,
    })
    expect(datasets.batchSizes).toEqual([5000, 5000, 2001])
    expect(datasets.datasets[0].data[12_000]).toEqual(['12000', 'South', '24000'])
    expect(progress.map((step) => step.done)).toEqual([0, 5000, 10_000, 12_001])
    expect(progress.every((step) => step.total === 12_001 && step.fileName === 'sales.csv')).toBe(true)
    // The service writes the records and the configuration entry when the import finishes.
    expect(workspace.collections.integration_data).toHaveLength(0)
    expect(workspace.settings).toHaveLength(0)
  })

  it('falls back to the first 300 rows when the server has no import of whole files', async () => {
    const { workspace, datasets } = workspaceWithDatasets()
    datasets.state.startAnswer = jsonResponse({ error: 'Not found' }, 404)
    const file = csvFile(301)
    const result = await importWholeFile(file, await profileFileStreaming(file), { aiFeed: false, pushToKnowledge: false })
    expect(result).toMatchObject({ partial: true, rowCount: 301, storedRows: 300 })
    expect(workspace.collections.integration_data).toHaveLength(301)
    expect(datasets.datasets).toHaveLength(0)
  })

  it.each([
    ['a refused batch', 'Your workspace is full.'],
    ['a cancel after the first batch', 'Import of sales.csv cancelled; nothing of it was kept.'],
  ])('cancels the import on the service after %s and keeps nothing', async (name, message) => {
    const { workspace, datasets } = workspaceWithDatasets()
    const controller = new AbortController()
    datasets.state.beforeBatch = async () => {
      if (name.startsWith('a refused') && datasets.batchSizes.length === 1) throw new Error('refuse')
      if (datasets.batchSizes.length === 1) controller.abort()
    }
    const route = datasets.route
    workspace.state.restRoute = async (path, body, method) => {
      try {
        return await route(path, body, method)
      } catch {
        return jsonResponse({ error: 'dataset_storage_full', message: 'Your workspace is full.' }, 413)
      }
    }
    const file = csvFile(12_000)
    const failure = await importWholeFile(file, await profileFileStreaming(file), { aiFeed: false, pushToKnowledge: false, signal: controller.signal }).catch(
      (error: unknown) => error,
    )
    expect((failure as Error).message).toBe(message)
    if (name.includes('cancel')) expect(failure).toBeInstanceOf(ImportCancelled)
    expect(datasets.cancelled).toEqual(['import-1'])
    expect(datasets.datasets).toHaveLength(0)
    expect(requestsTo(workspace, /\/finish$/)).toHaveLength(0)
  })

  it('replaces the source it names', async () => {
    const { datasets } = workspaceWithDatasets()
    const first = csvFile(10)
    const old = await importWholeFile(first, await profileFileStreaming(first), { aiFeed: false, pushToKnowledge: false })
    const second = csvFile(20)
    const replaced = await importWholeFile(second, await profileFileStreaming(second), { aiFeed: false, pushToKnowledge: false, replaceId: old.integrationId })
    expect(replaced.integrationId).toBe(old.integrationId)
    expect(datasets.datasets.map((dataset) => [dataset.id, dataset.rows])).toEqual([[old.integrationId, 20]])
  })

  it.each([
    ['a file without rows', 'id,amount\n', 'The file has no data rows.'],
    ['a file without a header row', '\n\n', 'The file has no header row.'],
  ])('refuses %s before asking the service', async (_name, text, message) => {
    const { workspace } = workspaceWithDatasets()
    const file = new File([text], 'empty.csv', { type: 'text/csv' })
    await expect(importWholeFile(file, await profileFileStreaming(file), { aiFeed: false, pushToKnowledge: false })).rejects.toThrow(message)
    expect(requestsTo(workspace, /\/datasets/)).toHaveLength(0)
  })
})

describe('importColumns', () => {
  it('keeps every column of the file, a repeated header numbered, each with its kind', () => {
    const profile = profileTable('t', { headers: ['id', 'note', 'id', 'id'], cells: [['1', 'a', '2', 'x']] })
    expect(importColumns(profile)).toEqual([
      { name: 'id', kind: 'text' },
      { name: 'note', kind: 'text' },
      { name: 'id_2', kind: 'text' },
      { name: 'id_3', kind: 'text' },
    ])
  })
})
