import { afterEach, describe, expect, it, vi } from 'vitest'
import { createDocumentWithRetry } from './document-retry'
import { importFileAsDataSource } from './file-import'
import { uploadFileToKnowledge } from './knowledge-upload'
import { fakeWorkspace } from './testing/fake-workspace'

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

const csvFile = (rows: number, name = 'sales.csv') =>
  new File([`id;amount\n${Array.from({ length: rows }, (_, index) => `${index};${index * 2}`).join('\n')}\n`], name, { type: 'text/csv' })

const rawOf = (document: Record<string, unknown>) => JSON.parse(String(document.raw_data)) as Record<string, unknown>

/** Runs `work` while moving fake time forward, so that rate-limit waits pass. */
async function withTimePassing<T>(work: Promise<T>): Promise<T> {
  let done = false
  const settled = work.finally(() => {
    done = true
  })
  while (!done) await vi.advanceTimersByTimeAsync(10_000)
  return settled
}

describe('importFileAsDataSource', () => {
  it('writes the configuration first, 300 row records and a summary, waiting out rate limits', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    vi.spyOn(Math, 'random').mockReturnValue(0.5)
    const workspace = fakeWorkspace()
    workspace.settings.push({ user_id: 'user-1', organisation_id: 'org-1', setting_key: 'integrations_config', setting_value: '[{"id":"old-1","name":"ERP","custom":7},{"id":"old-2"}]' })
    workspace.documentWriteFailures.push({ status: 429, message: 'Too many requests' }, { status: 503, message: 'Rate limit exceeded' })

    const result = await withTimePassing(importFileAsDataSource(csvFile(1000), true, false))

    expect(result).toMatchObject({ sourceName: 'sales', rowCount: 1000, storedRows: 300, headers: ['id', 'amount'] })
    expect(result.integrationId).toMatch(/^file_[0-9a-f]{20}$/)
    const list = workspace.configList({ userId: 'user-1', organisationId: 'org-1' }) as Record<string, unknown>[]
    expect(list.map((entry) => entry.id)).toEqual([result.integrationId, 'old-1', 'old-2'])
    expect(list[1]).toEqual({ id: 'old-1', name: 'ERP', custom: 7 })
    expect(list[0]).toMatchObject({ name: 'sales', type: 'csv', endpoints: [], enabled: true, ai_feed_enabled: true, push_to_knowledge: false, lastSyncStatus: 'success' })

    const records = workspace.collections.integration_data
    expect(records).toHaveLength(301)
    expect(records.slice(0, 300).map((record) => rawOf(record)._rowIndex)).toEqual(Array.from({ length: 300 }, (_, index) => index))
    expect(records[0]).toMatchObject({ endpoint_id: 'csv_sales.csv', source_type: 'csv', data_type: 'sales', organisation_id: 'org-1', label: 'sales - Row 1' })
    expect(rawOf(records[299])).toEqual({ id: '299', amount: '598', _rowIndex: 299, _totalRows: 1000 })
    expect(records[299].label).toBe('sales - Row 300')
    expect(records[300].label).toBe('sales - Summary (1000 total rows)')
    expect(String(records[300].record_key)).toMatch(/^csv_sales\.csv_summary_\d+$/)
    expect(rawOf(records[300])).toEqual({ headers: ['id', 'amount'], totalRows: 1000, storedRows: 300, truncated: true, note: 'Truncated. Showing 300 of 1000 rows.' })
  })

  it('retries a rate-limited write after 65 to 70 seconds, six attempts at most, then raises the last error', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    vi.spyOn(Math, 'random').mockReturnValue(0.9999)
    const workspace = fakeWorkspace()
    for (let attempt = 0; attempt < 6; attempt += 1) workspace.documentWriteFailures.push({ status: 429, message: `limited ${attempt}` })
    const writes = () => workspace.calls.filter((call) => call.init?.method === 'POST').length
    const outcome = createDocumentWithRetry({} as never).catch((error: Error) => error)
    await vi.advanceTimersByTimeAsync(0)
    expect(writes()).toBe(1)
    await vi.advanceTimersByTimeAsync(69_998)
    expect(writes()).toBe(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(writes()).toBe(2)
    await vi.advanceTimersByTimeAsync(70_000 * 5)
    expect(((await outcome) as Error).message).toBe('limited 5')
    expect(writes()).toBe(6)
  })

  it('writes no summary for exactly 300 rows and raises other write errors at once', async () => {
    const workspace = fakeWorkspace()
    expect(await importFileAsDataSource(csvFile(300), false)).toMatchObject({ rowCount: 300, storedRows: 300 })
    expect(workspace.collections.integration_data).toHaveLength(300)
    workspace.documentWriteFailures.push({ status: 400, message: 'Invalid document structure' })
    await expect(importFileAsDataSource(csvFile(2), false)).rejects.toThrow('Invalid document structure')
  })

  it('aborts with the read error and writes nothing when the configuration list cannot be read', async () => {
    const workspace = fakeWorkspace()
    workspace.settings.push({ user_id: 'user-1', organisation_id: 'org-1', setting_key: 'integrations_config', setting_value: '[{"id":"keep"}]' })
    workspace.state.failSettingsRead = true
    await expect(importFileAsDataSource(csvFile(3), false)).rejects.toThrow('Settings are unavailable')
    expect(workspace.configList({ userId: 'user-1', organisationId: 'org-1' })).toEqual([{ id: 'keep' }])
    expect(workspace.calls.some((call) => call.init?.method === 'POST')).toBe(false)
  })

  it.each([
    ['a file that is not a spreadsheet', {}, new File(['x'], 'notes.txt'), 'Only CSV and Excel files can be imported as data sources.'],
    ['a signed-out user', { account: null }, csvFile(1), 'You need to be signed in to upload data.'],
    ['a user without an organisation', { organisationId: '' }, csvFile(1), 'Your workspace is not ready yet. Finish onboarding first.'],
    ['an empty file', {}, new File(['\n , \n'], 'empty.csv'), 'The file has no header row.'],
    ['a header row only', {}, new File(['a,b\n'], 'head.csv'), 'The file has no data rows.'],
  ])('refuses %s', async (_name, options, file, message) => {
    const workspace = fakeWorkspace(options)
    await expect(importFileAsDataSource(file, false)).rejects.toThrow(message)
    expect(workspace.settings).toEqual([])
  })

  it('names an Excel source by its full name minus the last extension', async () => {
    const { utils, write } = await import('@e965/xlsx')
    const book = utils.book_new()
    utils.book_append_sheet(book, utils.aoa_to_sheet([['region', 'total'], ['North', 1200.5], ['South', 3]]), 'First')
    utils.book_append_sheet(book, utils.aoa_to_sheet([['ignored'], ['x']]), 'Second')
    const bytes = write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer
    const workspace = fakeWorkspace()
    const result = await importFileAsDataSource(new File([bytes], 'Report.final.xlsx'), false, true)
    expect(result).toMatchObject({ sourceName: 'Report.final', rowCount: 2, headers: ['region', 'total'] })
    expect(workspace.collections.integration_data[0]).toMatchObject({ endpoint_id: 'excel_Report.final.xlsx', source_type: 'excel' })
    expect(rawOf(workspace.collections.integration_data[0])).toMatchObject({ region: 'North', total: '1200.5' })
  })
})

describe('uploadFileToKnowledge', () => {
  it('sends the file with its name, type and Base64 payload to the user dataset', async () => {
    const workspace = fakeWorkspace()
    workspace.collections.llm_user_settings.push({ userId: 'user-1', dataset_id: 'ds-9' })
    const result = await uploadFileToKnowledge(new File(['# Notes'], 'notes.md', { type: 'text/markdown' }))
    expect(result).toEqual({ documentId: 'doc-1', datasetId: 'ds-9', sourceName: 'notes.md' })
    expect(workspace.knowledgeRequests).toEqual([{ action: 'uploadDocument', datasetId: 'ds-9', fileName: 'notes.md', mimeType: 'text/markdown', base64: btoa('# Notes') }])
  })

  it.each([
    ['no dataset', {}, [], 'No knowledge dataset is configured for this account. Set one up in the portal AI settings first.'],
    ['an answer without a document id', { knowledgeAnswer: { ok: true } }, [{ userId: 'user-1', datasetId: 'ds' }], 'The knowledge service accepted the upload but returned no document id.'],
  ])('fails for %s', async (_name, state, datasets, message) => {
    const workspace = fakeWorkspace()
    Object.assign(workspace.state, state)
    workspace.collections.llm_user_settings.push(...datasets)
    await expect(uploadFileToKnowledge(new File(['x'], 'a.bin'))).rejects.toThrow(message)
  })

  it('takes a top-level id and falls back to the generic MIME type', async () => {
    const workspace = fakeWorkspace()
    workspace.state.knowledgeAnswer = { id: 42 }
    workspace.collections.llm_user_settings.push({ userId: 'user-1', datasetId: 'ds' })
    expect((await uploadFileToKnowledge(new File(['x'], 'a.bin'))).documentId).toBe('42')
    expect(workspace.knowledgeRequests[0].mimeType).toBe('application/octet-stream')
  })
})
