import { act, render, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { DatasetCard } from './DatasetCard'
import type { ImportedDataset } from './imported-dataset'
import { StagingCard } from './StagingCard'
import type { StagingIntent } from './staging'
import { fakeDatasets } from './testing/fake-datasets'
import { fakeWorkspace } from './testing/fake-workspace'
import { useFileStaging, type FileStagingHandlers } from './useFileStaging'

// Each flow clicks through a whole card; on a busy machine that outlasts the default hang guard.
vi.setConfig({ testTimeout: 30_000 })

afterEach(() => vi.unstubAllGlobals())

const csv = (name = 'sales.csv') => new File(['region,total,paid\nNorth,10,yes\nSouth,(5),no\nEast,7,yes\n'], name, { type: 'text/csv' })

function handlers() {
  return {
    onImported: vi.fn<FileStagingHandlers['onImported']>(),
    onAskImported: vi.fn<FileStagingHandlers['onAskImported']>(),
    onAskWithoutSaving: vi.fn<FileStagingHandlers['onAskWithoutSaving']>(),
  }
}

function StagingHarness({ files, question, intent, on }: { files: File[]; question?: string; intent?: StagingIntent; on: FileStagingHandlers }) {
  const staging = useFileStaging(on)
  return (
    <>
      <button onClick={() => staging.stage(files, question, intent)}>stage</button>
      {staging.staged && (
        <StagingCard
          staged={staging.staged}
          onRemoveFile={staging.removeFile}
          onChoiceChange={staging.setChoice}
          onImport={(replace) => void staging.runImport(replace)}
          onCancelImport={staging.cancelImport}
          onAskWithoutSaving={staging.askWithoutSaving}
        />
      )}
    </>
  )
}

async function stage(files: File[], on: FileStagingHandlers, question?: string, intent?: StagingIntent) {
  render(<StagingHarness files={files} question={question} intent={intent} on={on} />)
  await userEvent.click(screen.getByText('stage'))
}

describe('staging card', () => {
  it('profiles a CSV, imports it for analytics and hands over the result message with its dataset card', async () => {
    const workspace = fakeWorkspace()
    const datasets = fakeDatasets()
    workspace.state.restRoute = datasets.route
    const on = handlers()
    await stage([csv()], on, 'Which region sells most?')
    expect(screen.getByText('Add this file to your workspace')).toBeInTheDocument()
    expect(screen.getByText('Then: “Which region sells most?”')).toBeInTheDocument()
    expect(await screen.findByText('3 rows · 3 fields')).toBeInTheDocument()
    expect(screen.getByText('Detected fields')).toBeInTheDocument()
    expect(screen.getByLabelText('Analytics (queryable)')).toBeChecked()
    expect(screen.getByLabelText('AI Knowledge')).not.toBeChecked()

    await userEvent.click(screen.getByLabelText('Include in AI Feed'))
    await userEvent.click(screen.getByRole('button', { name: 'Import' }))

    await waitFor(() => expect(on.onImported).toHaveBeenCalledTimes(1))
    const [items, messages] = on.onImported.mock.calls[0]
    expect(items[0]).toMatchObject({ sourceName: 'sales', rowCount: 3, storedRows: 3, aiFeed: true, knowledge: false })
    expect(messages[0].content).toBe('Imported **sales** — 3 of 3 rows, 3 fields · Analytics.\n\nClick a field below to ask about it, or ask your own question.')
    expect(messages[0].datasetCard).toBe(items[0])
    // The whole file went to the service, which writes the records itself.
    expect(datasets.datasets.map((dataset) => [dataset.name, dataset.rows])).toEqual([['sales', 3]])
    expect(workspace.collections.integration_data).toHaveLength(0)
    expect(on.onAskImported).toHaveBeenCalledWith('Which region sells most?', expect.stringContaining('Imported dataset (already saved — do not import it again): sales'), items)
    expect(screen.queryByText('Add this file to your workspace')).not.toBeInTheDocument()
  })

  it('says so when the server keeps only the first 300 rows of a file', async () => {
    const workspace = fakeWorkspace()
    const on = handlers()
    await stage([csv()], on)
    await screen.findByText('3 rows · 3 fields')
    await userEvent.click(screen.getByRole('button', { name: 'Import' }))
    await waitFor(() => expect(on.onImported).toHaveBeenCalledTimes(1))
    const [, messages] = on.onImported.mock.calls[0]
    expect(messages[0].content).toContain('\n\nImported the first 300 rows: this server keeps only part of a file.')
    expect(workspace.collections.integration_data).toHaveLength(3)
  })

  it('shows the rows done with Cancel while importing; Cancel keeps nothing and says so', async () => {
    const workspace = fakeWorkspace()
    const datasets = fakeDatasets()
    workspace.state.restRoute = datasets.route
    let releaseBatch = () => {}
    datasets.state.beforeBatch = () => new Promise<void>((resolve) => (releaseBatch = resolve))
    const rows = Array.from({ length: 12_000 }, (_, index) => `${index},${index % 5}`).join('\n')
    const on = handlers()
    await stage([new File([`id,amount\n${rows}\n`], 'big.csv', { type: 'text/csv' })], on)
    await screen.findByText('12000 rows · 2 fields')
    await userEvent.click(screen.getByRole('button', { name: 'Import' }))

    const bar = await screen.findByRole('progressbar', { name: 'Rows of big.csv imported' })
    await waitFor(() => expect(datasets.imports.size).toBe(1))
    act(() => releaseBatch())
    await waitFor(() => expect(bar).toHaveAttribute('aria-valuenow', '5000'))
    expect(bar).toHaveAttribute('aria-valuemax', '12000')
    expect(screen.getByText(/^5,000 of 12,000 rows · [\d,]+ rows\/s · /)).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }))
    act(() => releaseBatch())
    expect(await screen.findByRole('alert')).toHaveTextContent('Import of big.csv cancelled; nothing of it was kept.')
    expect(datasets.cancelled).toEqual(['import-1'])
    expect(datasets.datasets).toEqual([])
    expect(screen.queryByRole('progressbar')).not.toBeInTheDocument()
    expect(on.onImported).not.toHaveBeenCalled()
  })

  it.each([
    ['Replace sales', [['file_old', 'sales', 3]]],
    ['Keep both', [['file_old', 'sales', 99], ['file_1', 'sales', 3]]],
  ])('offers to replace a source of the same name: %s', async (button, expected) => {
    const workspace = fakeWorkspace()
    const datasets = fakeDatasets()
    workspace.state.restRoute = datasets.route
    datasets.datasets.push({ id: 'file_old', name: 'sales', type: 'csv', rows: 99, columns: [], importedAt: '', kept: true, data: [] })
    const on = handlers()
    await stage([csv()], on)
    expect(await screen.findByText('sales (99 rows) is already in your workspace.')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Import' })).not.toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: button }))
    await waitFor(() => expect(on.onImported).toHaveBeenCalledTimes(1))
    expect(datasets.datasets.map((dataset) => [dataset.id, dataset.name, dataset.rows])).toEqual(expected)
  })

  it('stages documents for knowledge only, without the analytics and feed choices', async () => {
    fakeWorkspace()
    await stage([new File(['%PDF'], 'a.pdf'), new File(['%PDF'], 'b.pdf')], handlers())
    expect(screen.getByText('Add 2 files to your workspace')).toBeInTheDocument()
    expect(screen.getAllByText('document')).toHaveLength(2)
    expect(screen.getByLabelText('AI Knowledge')).toBeChecked()
    expect(screen.queryByLabelText('Analytics (queryable)')).not.toBeInTheDocument()
    expect(screen.queryByLabelText('Include in AI Feed')).not.toBeInTheDocument()
  })

  it('uploads a CSV chosen for knowledge only as a document and writes no records', async () => {
    const workspace = fakeWorkspace()
    workspace.collections.llm_user_settings.push({ userId: 'user-1', datasetId: 'ds' })
    const on = handlers()
    await stage([csv()], on, '', 'knowledge')
    await screen.findByText('3 rows · 3 fields')
    expect(screen.getByLabelText('Analytics (queryable)')).not.toBeChecked()
    await userEvent.click(screen.getByRole('button', { name: 'Import' }))
    await waitFor(() => expect(on.onImported).toHaveBeenCalled())
    const [, messages] = on.onImported.mock.calls[0]
    expect(messages[0].content).toMatch(/^Imported \*\*sales\*\* — 3 rows, 3 fields · AI Knowledge\./)
    expect(workspace.collections.integration_data).toEqual([])
    expect(workspace.knowledgeRequests).toHaveLength(1)
    expect(on.onAskImported).not.toHaveBeenCalled()
  })

  it('reports the file that failed beside the one that was imported', async () => {
    const workspace = fakeWorkspace()
    const on = handlers()
    await stage([csv('good.csv'), csv('bad.csv')], on)
    await waitFor(() => expect(screen.getAllByText('3 rows · 3 fields')).toHaveLength(2))
    workspace.state.refuseDocument = (data) => (data.endpoint_id === 'csv_bad.csv' ? 'Invalid row' : undefined)
    await userEvent.click(screen.getByRole('button', { name: 'Import' }))
    await waitFor(() => expect(on.onImported).toHaveBeenCalled())
    const [items, messages] = on.onImported.mock.calls[0]
    expect(items.map((item) => item.sourceName)).toEqual(['good'])
    expect(messages[1]).toEqual({ role: 'assistant', content: 'Some files could not be imported:\nbad.csv: Invalid row', error: true })
  })

  it('asks for a choice, then shows why nothing was imported', async () => {
    const workspace = fakeWorkspace({ organisationId: '' })
    await stage([csv()], handlers())
    await screen.findByText('3 rows · 3 fields')
    await userEvent.click(screen.getByLabelText('Analytics (queryable)'))
    expect(screen.getByRole('button', { name: 'Import' })).toBeDisabled()
    await userEvent.click(screen.getByLabelText('Analytics (queryable)'))
    await userEvent.click(screen.getByRole('button', { name: 'Import' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('sales.csv: Your workspace is not ready yet. Finish onboarding first.')
    expect(workspace.collections.integration_data).toEqual([])
  })

  it('asks about the files without saving, and drops the card when its last file is removed', async () => {
    const on = handlers()
    fakeWorkspace()
    const file = csv()
    await stage([file], on)
    await userEvent.click(screen.getByRole('button', { name: 'Ask about it without saving' }))
    expect(on.onAskWithoutSaving).toHaveBeenCalledWith(
      'Analyse the attached file(s) only. Do not save or import them; summarise what they contain and what stands out.',
      [file],
    )
    await userEvent.click(screen.getByText('stage'))
    await act(async () => userEvent.click(screen.getByRole('button', { name: 'Remove' })))
    expect(screen.queryByRole('region', { name: 'Staged files' })).not.toBeInTheDocument()
  })
})

describe('dataset card', () => {
  const fields = Array.from({ length: 14 }, (_, index) => ({ name: `f${index}`, kind: index === 0 ? ('number' as const) : ('text' as const), distinct: 1, missing: 0, top: [] }))
  const dataset: ImportedDataset = {
    sourceName: 'orders',
    integrationId: 'file_1',
    rowCount: 1000,
    storedRows: 300,
    headers: fields.map((field) => field.name),
    fields,
    preview: [{ f0: '1', f1: '' }],
    aiFeed: true,
    knowledge: false,
    knowledgeError: 'Upload refused',
  }

  it('shows the counts, badges and errors, asks about a clicked field, and expands fields and preview', async () => {
    const onAsk = vi.fn()
    render(<DatasetCard dataset={dataset} onAsk={onAsk} />)
    expect(screen.getByText('300 of 1000 rows · 14 fields')).toBeInTheDocument()
    expect(screen.getByText('AI Feed')).toBeInTheDocument()
    expect(screen.queryByText('Knowledge')).not.toBeInTheDocument()
    expect(screen.getByText('AI Knowledge: Upload refused')).toBeInTheDocument()
    await userEvent.click(screen.getByTitle('Ask about f0'))
    expect(onAsk).toHaveBeenLastCalledWith('In orders, analyse "f0": distribution, min/max/average, and any outliers. Do not print the dataset.')
    expect(screen.queryByTitle('Ask about f13')).not.toBeInTheDocument()
    await userEvent.click(screen.getByText('+2 more'))
    expect(screen.getByTitle('Ask about f13')).toBeInTheDocument()
    await userEvent.click(screen.getByText('Show fewer'))
    await userEvent.click(screen.getByText('What stands out?'))
    expect(onAsk).toHaveBeenLastCalledWith('What should I investigate first in orders? Do not print the dataset.')
    await userEvent.click(screen.getByText('Preview 5 rows'))
    expect(screen.getAllByRole('columnheader')).toHaveLength(6)
    expect(screen.getAllByRole('cell').map((cell) => cell.textContent)).toEqual(['1', '—', '—', '—', '—', '—'])
    expect(screen.getByText('Showing 6 of 14 columns.')).toBeInTheDocument()
    await userEvent.click(screen.getByText('Hide preview'))
    expect(screen.queryByRole('table')).not.toBeInTheDocument()
  })
})
