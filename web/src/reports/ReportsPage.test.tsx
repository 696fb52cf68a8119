import { fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { MemoryRouter } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { fakeWorkspace } from '../data/testing/fake-workspace'
import { deferred } from '../shell/testing/fake-backend'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import { ReportsPage } from './ReportsPage'

vi.setConfig({ testTimeout: 30_000 })

const listed = (id: string, title: string) => ({ $id: id, title, report_json: { summary: `${title} summary` }, created_at: '2026-02-01T00:00:00Z' })

/** Listed reports whose deletes wait until the test answers them, and legacy entries in the user's setting. */
function reportsWorkspace(documents: unknown[], legacy: unknown[] = []) {
  const workspace = fakeWorkspace()
  workspace.settings.push({ user_id: SIGNED_IN_USER.$id, organisation_id: workspace.organisationId, setting_key: 'agent_reports', setting_value: JSON.stringify(legacy) })
  const deletes = new Map<string, ReturnType<typeof deferred<Response>>>()
  workspace.state.restRoute = (path, _body, method) => {
    if (path === '/reports' && method === 'GET') return jsonResponse({ documents })
    const match = /^\/reports\/(.+)$/.exec(path)
    if (!match || method !== 'DELETE') return undefined
    const answer = deferred<Response>()
    deletes.set(decodeURIComponent(match[1]), answer)
    return answer.promise
  }
  const legacyStored = () => JSON.parse(String(workspace.settings.find((setting) => setting.setting_key === 'agent_reports')?.setting_value)) as unknown[]
  const finishDelete = async (id: string) => {
    await waitFor(() => expect(deletes.has(id)).toBe(true))
    deletes.get(id)!.resolve(jsonResponse({ success: true }))
  }
  return { legacyStored, finishDelete }
}

function openPage() {
  render(
    <MemoryRouter>
      <ReportsPage />
    </MemoryRouter>,
  )
}

const card = (title: string) => screen.getByRole('article', { name: title })

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
  vi.spyOn(window, 'confirm').mockReturnValue(true)
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('reports page', () => {
  it('deletes a legacy report that has no id from the stored list, and only that one', async () => {
    const { legacyStored } = reportsWorkspace([], [
      { title: 'Old without id', content: 'first', createdAt: '2025-01-01T00:00:00Z' },
      { title: 'Other without id', content: 'second', createdAt: '2025-01-02T00:00:00Z' },
    ])
    openPage()
    fireEvent.click(within(await screen.findByRole('article', { name: 'Old without id' })).getByRole('button', { name: 'Delete report' }))
    await waitFor(() => expect(screen.queryByRole('article', { name: 'Old without id' })).toBeNull())
    expect(legacyStored()).toEqual([{ title: 'Other without id', content: 'second', createdAt: '2025-01-02T00:00:00Z' }])
  })

  it('keeps each report busy until its own delete ends', async () => {
    const { finishDelete } = reportsWorkspace([listed('r1', 'North review'), listed('r2', 'South review')])
    openPage()
    await screen.findByRole('article', { name: 'North review' })
    fireEvent.click(within(card('North review')).getByRole('button', { name: 'Delete report' }))
    fireEvent.click(within(card('South review')).getByRole('button', { name: 'Delete report' }))
    await finishDelete('r2')
    await waitFor(() => expect(screen.queryByRole('article', { name: 'South review' })).toBeNull())
    expect(within(card('North review')).getByRole('button', { name: 'Delete report' })).toBeDisabled()
    await finishDelete('r1')
    await waitFor(() => expect(screen.queryByRole('article', { name: 'North review' })).toBeNull())
  })

  it('closes the report viewer with Escape', async () => {
    reportsWorkspace([listed('r1', 'North review')])
    openPage()
    fireEvent.click(within(await screen.findByRole('article', { name: 'North review' })).getByRole('button', { name: 'View report' }))
    expect(screen.getByRole('dialog', { name: 'North review' })).toBeInTheDocument()
    fireEvent.keyDown(window, { key: 'Escape' })
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it('draws the report’s charts in the viewer where they stand and prints from it', async () => {
    const months = ['January 2026', 'February 2026', 'March 2026'].map((label, index) => ({ label, value: index + 1 }))
    const body = { summary: 'Orders grew.', components: [{ type: 'chart', title: 'Orders by month', data: months }, { type: 'text', title: 'After the chart', content: 'x' }] }
    reportsWorkspace([{ $id: 'r1', title: 'Monthly orders', report_json: JSON.stringify(body), created_at: '2026-02-01T00:00:00Z' }])
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined)
    openPage()
    fireEvent.click(within(await screen.findByRole('article', { name: 'Monthly orders' })).getByRole('button', { name: 'View report' }))
    const viewer = screen.getByRole('dialog', { name: 'Monthly orders' })
    const chart = within(viewer).getByRole('figure')
    expect(chart).toHaveAttribute('data-chart-kind', 'line')
    expect(within(chart).getAllByTestId('chart-point')).toHaveLength(3)
    const after = within(viewer).getByRole('heading', { name: 'After the chart' })
    expect(chart.compareDocumentPosition(after) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy()
    expect(within(viewer).getByText('Orders grew.').compareDocumentPosition(chart) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy()
    fireEvent.click(within(viewer).getByRole('button', { name: 'Print or save as PDF' }))
    expect(print).toHaveBeenCalledTimes(1)
  })
})
