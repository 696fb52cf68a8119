import { fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { MemoryRouter } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { deferred } from '../shell/testing/fake-backend'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import type { IntegrationConfig } from './integration-types'
import { IntegrationsPage } from './IntegrationsPage'
import { fakeWorkspace } from './testing/fake-workspace'

vi.setConfig({ testTimeout: 30_000 })

const integration = (id: string, name: string): IntegrationConfig => ({
  id,
  name,
  type: 'custom',
  enabled: true,
  endpoints: [{ id: `${id}-orders`, label: 'Orders', dataUrl: `https://${id}.example.test/orders`, method: 'GET' }],
})

/**
 * A workspace holding `list`, whose fetch calls wait until the test answers them: each call's
 * answer is a deferred promise, kept by integration id.
 */
function workspaceWith(list: IntegrationConfig[]) {
  const workspace = fakeWorkspace()
  workspace.settings.push({
    user_id: SIGNED_IN_USER.$id,
    organisation_id: workspace.organisationId,
    setting_key: 'integrations_config',
    setting_value: JSON.stringify(list),
  })
  const fetches = new Map<string, ReturnType<typeof deferred<Response>>>()
  const audits: Record<string, unknown>[] = []
  let fetchCalls = 0
  workspace.state.restRoute = (path, body) => {
    if (path === '/agent/audit') {
      audits.push(body)
      return jsonResponse({})
    }
    if (path !== '/integrations/sync') return undefined
    fetchCalls += 1
    const answer = deferred<Response>()
    fetches.set(String(body.integrationId), answer)
    return answer.promise
  }
  const stored = () => workspace.configList({ userId: SIGNED_IN_USER.$id, organisationId: workspace.organisationId }) as IntegrationConfig[]
  /** Answers the waiting fetch of the integration: its only endpoint stored `count` records. */
  const finishFetch = async (id: string, count: number, syncedAt: string) => {
    await waitFor(() => expect(fetches.has(id)).toBe(true))
    fetches.get(id)!.resolve(jsonResponse({ syncedAt, results: [{ endpointId: `${id}-orders`, ok: true, stored: count }] }))
  }
  return { workspace, stored, finishFetch, audits, fetchCalls: () => fetchCalls }
}

const card = (name: string) => screen.getByRole('article', { name })

async function openPage() {
  render(
    <MemoryRouter>
      <IntegrationsPage />
    </MemoryRouter>,
  )
  await screen.findByRole('article', { name: 'Shop' })
}

async function createIntegration(name: string, dataUrl: string) {
  fireEvent.click(screen.getByRole('button', { name: 'New integration' }))
  fireEvent.change(screen.getByLabelText('Name'), { target: { value: name } })
  fireEvent.change(screen.getByLabelText('Data URL'), { target: { value: dataUrl } })
  fireEvent.click(screen.getByRole('button', { name: 'Save' }))
}

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('integrations page', () => {
  it('keeps what the user changed during a fetch: the answer updates only the fetched record as stored by then', async () => {
    const { stored, finishFetch } = workspaceWith([integration('a', 'Shop'), integration('b', 'Ledger'), integration('c', 'Old CRM')])
    await openPage()
    fireEvent.click(within(card('Shop')).getByRole('button', { name: 'Fetch' }))

    fireEvent.click(within(card('Ledger')).getByRole('button', { name: 'Disable' }))
    await within(card('Ledger')).findByText('disabled')
    vi.spyOn(window, 'confirm').mockReturnValue(true)
    fireEvent.click(within(card('Old CRM')).getByRole('button', { name: 'Delete' }))
    await waitFor(() => expect(screen.queryByRole('article', { name: 'Old CRM' })).toBeNull())
    await createIntegration('Warehouse', 'https://warehouse.example.test/stock')
    await screen.findByRole('article', { name: 'Warehouse' })

    await finishFetch('a', 4, '2026-03-01T10:00:00.000Z')
    await within(card('Shop')).findByText('Fetched and stored 4 record(s).')
    const expected = [
      ['a', 'Shop', true, '2026-03-01T10:00:00.000Z'],
      ['b', 'Ledger', false, undefined],
      [expect.any(String), 'Warehouse', true, undefined],
    ]
    await waitFor(() => expect(stored().map((entry) => [entry.id, entry.name, entry.enabled, entry.lastSyncAt])).toEqual(expected))
    expect(screen.getAllByRole('article').map((article) => article.getAttribute('aria-label'))).toEqual(['Shop', 'Ledger', 'Warehouse'])
    expect(within(card('Ledger')).getByText('disabled')).toBeInTheDocument()
  })

  it('keeps both sync states when two fetches answer in the opposite order', async () => {
    const { stored, finishFetch } = workspaceWith([integration('a', 'Shop'), integration('b', 'Ledger')])
    await openPage()
    fireEvent.click(within(card('Shop')).getByRole('button', { name: 'Fetch' }))
    fireEvent.click(within(card('Ledger')).getByRole('button', { name: 'Fetch' }))
    await finishFetch('b', 2, '2026-03-02T00:00:00.000Z')
    await within(card('Ledger')).findByText('Fetched and stored 2 record(s).')
    await finishFetch('a', 5, '2026-03-01T00:00:00.000Z')
    await within(card('Shop')).findByText('Fetched and stored 5 record(s).')
    await waitFor(() =>
      expect(stored().map((entry) => [entry.id, entry.lastSyncAt])).toEqual([
        ['a', '2026-03-01T00:00:00.000Z'],
        ['b', '2026-03-02T00:00:00.000Z'],
      ]),
    )
    // Each card keeps its own result line.
    expect(within(card('Ledger')).getByText('Fetched and stored 2 record(s).')).toBeInTheDocument()
  })

  it('keeps an integration busy until its own action ends, so that it cannot be started twice', async () => {
    const { finishFetch, fetchCalls } = workspaceWith([integration('a', 'Shop'), integration('b', 'Ledger')])
    await openPage()
    const shopFetch = within(card('Shop')).getByRole('button', { name: 'Fetch' })
    fireEvent.click(shopFetch)
    fireEvent.click(within(card('Ledger')).getByRole('button', { name: 'Fetch' }))
    await finishFetch('b', 1, '2026-03-02T00:00:00.000Z')
    await within(card('Ledger')).findByText('Fetched and stored 1 record(s).')
    expect(shopFetch).toBeDisabled()
    expect(within(card('Shop')).getByRole('button', { name: 'Disable' })).toBeDisabled()
    fireEvent.click(shopFetch)
    expect(fetchCalls()).toBe(2)
    await finishFetch('a', 1, '2026-03-01T00:00:00.000Z')
    await waitFor(() => expect(shopFetch).toBeEnabled())
  })

  it.each([
    ['a data URL that is no address', 'orders please', 'The data URL of Orders must be an http or https address, such as https://api.example.com/orders.'],
    ['a data URL of another scheme', 'ftp://files.example.test/orders', 'The data URL of Orders must be an http or https address, such as https://api.example.com/orders.'],
  ])('refuses to save %s', async (_case, dataUrl, message) => {
    const { stored } = workspaceWith([integration('a', 'Shop')])
    await openPage()
    fireEvent.click(screen.getByRole('button', { name: 'New integration' }))
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: 'Warehouse' } })
    fireEvent.change(screen.getByLabelText('Label'), { target: { value: 'Orders' } })
    fireEvent.change(screen.getByLabelText('Data URL'), { target: { value: dataUrl } })
    fireEvent.click(screen.getByRole('button', { name: 'Save' }))
    expect(await screen.findByRole('alert')).toHaveTextContent(message)
    expect(stored().map((entry) => entry.name)).toEqual(['Shop'])
  })

  it('logs a configuration saved on the page as saved there', async () => {
    const { audits } = workspaceWith([integration('a', 'Shop')])
    await openPage()
    await createIntegration('Warehouse', 'https://warehouse.example.test/stock')
    await screen.findByRole('article', { name: 'Warehouse' })
    await waitFor(() => expect(audits).toEqual([expect.objectContaining({ action: 'integration.config_save', resource: 'Warehouse', summary: 'Integration configuration saved on the Integrations page' })]))
  })
})
