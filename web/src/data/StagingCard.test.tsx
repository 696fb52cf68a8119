import { act, render, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { DatasetCard } from './DatasetCard'
import type { ImportedDataset } from './imported-dataset'
import { StagingCard } from './StagingCard'
import type { StagingIntent } from './staging'
import { fakeWorkspace } from './testing/fake-workspace'
import { useFileStaging, type FileStagingHandlers } from './useFileStaging'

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
          onImport={() => void staging.runImport()}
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
    expect(workspace.collections.integration_data).toHaveLength(3)
    expect(on.onAskImported).toHaveBeenCalledWith('Which region sells most?', expect.stringContaining('Imported dataset (already saved — do not import it again): sales'), items)
    expect(screen.queryByText('Add this file to your workspace')).not.toBeInTheDocument()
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
