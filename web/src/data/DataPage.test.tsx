import { fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { MemoryRouter } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { SIGNED_IN_USER } from '../test/fake-services'
import { DataPage } from './DataPage'
import { fakeDatasets } from './testing/fake-datasets'
import { fakeWorkspace } from './testing/fake-workspace'

vi.setConfig({ testTimeout: 30_000 })

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
})

afterEach(() => {
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

/** A workspace with one imported file of `rows` rows, kept by the service, and its 301 stored records. */
function workspaceWithFile(rows: number) {
  const workspace = fakeWorkspace()
  const datasets = fakeDatasets()
  workspace.state.restRoute = datasets.route
  workspace.settings.push({
    user_id: SIGNED_IN_USER.$id,
    organisation_id: workspace.organisationId,
    setting_key: 'integrations_config',
    setting_value: JSON.stringify([{ id: 'file_1', name: 'sales', type: 'csv', endpoints: [] }]),
  })
  for (let index = 0; index < 301; index += 1) {
    workspace.collections.integration_data.push({ integration_id: 'file_1', endpoint_id: 'csv_sales.csv', organisation_id: 'org-1', $createdAt: String(index) })
  }
  const data = Array.from({ length: rows }, (_, index) => [String(index), index % 2 ? 'North' : '', index * 2])
  datasets.datasets.push({
    id: 'file_1',
    name: 'sales',
    type: 'csv',
    rows,
    columns: [
      { name: 'id', kind: 'number' },
      { name: 'region', kind: 'text' },
      { name: 'amount', kind: 'number' },
    ],
    importedAt: '2026-12-15T10:00:00.000Z',
    kept: true,
    data,
  })
  return { workspace, datasets }
}

async function openPage() {
  render(
    <MemoryRouter>
      <DataPage />
    </MemoryRouter>,
  )
  return screen.findByRole('listitem', { name: 'sales' })
}

describe('Data page sources', () => {
  it('lists an imported file once with its true rows, columns and import time', async () => {
    workspaceWithFile(50_000)
    const row = await openPage()
    expect(within(row).getByText(`File · CSV · ${(50_000).toLocaleString()} rows · 3 columns · imported ${new Date('2026-12-15T10:00:00.000Z').toLocaleDateString()}`)).toBeInTheDocument()
    expect(screen.getAllByRole('listitem')).toHaveLength(1)
    expect(screen.getByRole('tab', { name: 'Datasets (1)' })).toBeInTheDocument()
  })

  it('previews the first 50 rows with each column and its kind', async () => {
    workspaceWithFile(80)
    const row = await openPage()
    await userEvent.click(within(row).getByRole('button', { name: 'Preview' }))
    const preview = await screen.findByRole('region', { name: 'Preview of sales' })
    expect(within(preview).getAllByRole('columnheader').map((header) => header.textContent)).toEqual(['id number', 'region text', 'amount number'])
    expect(within(preview).getAllByRole('row')).toHaveLength(51)
    expect(within(preview).getAllByRole('row')[1].textContent).toBe('0—0')
    expect(within(preview).getByText('Showing 50 of 80 rows.')).toBeInTheDocument()
    await userEvent.click(within(row).getByRole('button', { name: 'Hide preview' }))
    expect(screen.queryByRole('region', { name: 'Preview of sales' })).not.toBeInTheDocument()
  })

  it.each([
    [false, 1],
    [true, 0],
  ])('deletes a source only after a confirmation naming it and its size (confirmed: %s)', async (confirmed, left) => {
    const { datasets } = workspaceWithFile(20_000)
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(confirmed)
    const row = await openPage()
    await userEvent.click(within(row).getByRole('button', { name: 'Delete' }))
    expect(confirm).toHaveBeenCalledWith(`Delete sales? Its ${(20_000).toLocaleString()} rows will be removed.`)
    if (confirmed) expect(await screen.findByRole('status')).toHaveTextContent(`Deleted sales (${(20_000).toLocaleString()} rows).`)
    expect(datasets.datasets).toHaveLength(left)
  })

  it('replaces a file with a new one imported whole', async () => {
    const { datasets } = workspaceWithFile(10)
    const row = await openPage()
    const file = new File([`id,region,amount\n${Array.from({ length: 7000 }, (_, index) => `${index},West,${index}`).join('\n')}\n`], 'sales-december.csv')
    fireEvent.change(within(row).getByLabelText('File to replace sales'), { target: { files: [file] } })
    expect(await screen.findByRole('status')).toHaveTextContent(`Replaced sales with sales-december.csv: ${(7000).toLocaleString()} rows.`)
    expect(datasets.datasets.map((dataset) => [dataset.id, dataset.rows])).toEqual([['file_1', 7000]])
    expect(datasets.batchSizes).toEqual([5000, 2000])
    await waitFor(() => expect(within(screen.getByRole('listitem', { name: 'sales' })).getByText(new RegExp(`· ${(7000).toLocaleString()} rows ·`))).toBeInTheDocument())
  })
})
