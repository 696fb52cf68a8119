import { act, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { API_URL } from '../core/settings'
import { fakeAppwrite } from '../test/fake-appwrite'
import { jsonResponse, stubPageFetch } from '../test/page-fetch'
import { SessionsPage } from './SessionsPage'

const nowSeconds = () => Math.floor(Date.now() / 1000)

/** The history endpoints over a mutable list; `failWith` makes renames and deletes fail. */
function historyBackend(list: Record<string, unknown>[]) {
  const appwrite = fakeAppwrite({ $id: 'u-1', email: 'ann@example.com', name: 'Ann' })
  const state = { list, failWith: 0 }
  const calls = stubPageFetch((url, init) => {
    const answer = appwrite.answer(url, init)
    if (answer) return answer
    const method = init?.method ?? 'GET'
    if (method === 'GET') return jsonResponse({ data: state.list })
    return state.failWith ? jsonResponse({ error: 'nope' }, state.failWith) : new Response(null, { status: 204 })
  })
  const changes = () => calls.filter((call) => call.url.startsWith(API_URL) && (call.init?.method ?? 'GET') !== 'GET')
  const reads = () => calls.filter((call) => call.url.startsWith(`${API_URL}/ai/chat/conversations`) && (call.init?.method ?? 'GET') === 'GET')
  return { state, changes, reads }
}

/** Holds back each request `held` picks until the test releases it. */
function wrapFetch(
  fetch: typeof globalThis.fetch,
  held: (url: string) => boolean,
  onHeld: (release: () => void) => void,
): typeof globalThis.fetch {
  return async (input, init) => {
    const url = input instanceof Request ? input.url : String(input)
    if (held(url)) await new Promise<void>((resolve) => onHeld(resolve))
    return fetch(input, init)
  }
}

function renderSessions() {
  const router = createMemoryRouter(
    [
      { path: '/sessions', element: <SessionsPage /> },
      { path: '/c/:id', element: <p>conversation</p> },
    ],
    { initialEntries: ['/sessions'] },
  )
  render(<RouterProvider router={router} />)
  return router
}

const rowOf = (name: string) => screen.getByText(name).closest('li') as HTMLElement

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('SessionsPage', () => {
  it('lists conversations newest first with badges and ages, and opens one', async () => {
    historyBackend([
      { id: 'old', name: 'Old review', updated_at: nowSeconds() - 7200, source: 'chat' },
      { id: 'new', title: 'Fresh look', updatedAt: Date.now() - 5.5 * 60_000, source: 'investigation' },
      { id: 'odd', updated_at: 0, created_at: nowSeconds() - 3 * 86_400, source: 'mystery' },
    ])
    const router = renderSessions()
    await screen.findByText('Fresh look')
    expect(screen.getAllByRole('listitem').map((row) => row.textContent)).toEqual([
      'Fresh lookInvestigation5m ago',
      'Old reviewPortal2h ago',
      'Untitled conversation3d ago',
    ])
    await userEvent.setup().click(screen.getByText('Old review'))
    expect(router.state.location.pathname).toBe('/c/old')
  })

  it('shows a name changed elsewhere when the window regains focus', async () => {
    const backend = historyBackend([{ id: 'a', name: 'Draft' }])
    renderSessions()
    await screen.findByText('Draft')
    backend.state.list = [{ id: 'a', name: 'Renamed in portal' }]
    act(() => window.dispatchEvent(new Event('focus')))
    expect(await screen.findByText('Renamed in portal')).toBeInTheDocument()
  })

  it('reads once when focus and visibility return together, and searches what is typed', async () => {
    const backend = historyBackend([{ id: 'a', name: 'Sales review' }, { id: 'b', name: 'Orders last month' }])
    renderSessions()
    await screen.findByText('Sales review')
    const reads = () => backend.reads().length
    const before = reads()
    act(() => {
      window.dispatchEvent(new Event('focus'))
      document.dispatchEvent(new Event('visibilitychange'))
    })
    await waitFor(() => expect(reads()).toBe(before + 1))

    await userEvent.setup().type(screen.getByRole('searchbox', { name: 'Search conversations' }), 'orders')
    await waitFor(() => expect(screen.queryByText('Sales review')).not.toBeInTheDocument())
    expect(screen.getByText('Orders last month')).toBeInTheDocument()
    expect(backend.reads().at(-1)?.url).toContain('search=orders')
  })

  it('never lets an older read that answers late replace a newer one', async () => {
    const backend = historyBackend([{ id: 'a', name: 'First look' }])
    let releaseSearch: (() => void) | undefined
    const original = backend.state.list
    renderSessions()
    await screen.findByText('First look')
    // The search's read is slow and answers with what the list held when it was made.
    const firstSearch = (url: string) => url.includes('search=first') && releaseSearch === undefined
    vi.stubGlobal('fetch', wrapFetch(globalThis.fetch, firstSearch, (release) => (releaseSearch = release)))
    await userEvent.setup().type(screen.getByRole('searchbox', { name: 'Search conversations' }), 'first')
    await waitFor(() => expect(releaseSearch).toBeDefined())
    backend.state.list = [{ id: 'a', name: 'First look, renamed' }]
    act(() => window.dispatchEvent(new Event('focus')))
    expect(await screen.findByText('First look, renamed')).toBeInTheDocument()

    backend.state.list = original
    await act(async () => releaseSearch?.())
    expect(screen.getByText('First look, renamed')).toBeInTheDocument()
    expect(screen.queryByText('First look')).not.toBeInTheDocument()
  })

  it('is worked from the keyboard: Tab reaches a row, F2 renames, Delete asks, Enter opens', async () => {
    const backend = historyBackend([{ id: 'a', name: 'Keep me' }])
    const router = renderSessions()
    await screen.findByText('Keep me')
    const user = userEvent.setup()
    screen.getByRole('searchbox', { name: 'Search conversations' }).focus()
    await user.tab()
    expect(screen.getByRole('link', { name: 'Keep me' })).toHaveFocus()

    await user.keyboard('{F2}')
    expect(screen.getByRole('textbox', { name: 'Conversation name' })).toHaveFocus()
    await user.keyboard('{Escape}')

    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false)
    screen.getByRole('link', { name: 'Keep me' }).focus()
    await user.keyboard('{Delete}')
    expect(confirm).toHaveBeenCalledWith('Delete this conversation? This cannot be undone.')
    expect(backend.changes()).toHaveLength(0)

    await user.keyboard('{Enter}')
    expect(router.state.location.pathname).toBe('/c/a')
  })

  it('sends nothing when the deletion is declined, and keeps the entry when deleting fails', async () => {
    const backend = historyBackend([{ id: 'a', name: 'Keep me' }])
    renderSessions()
    const user = userEvent.setup()
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false)
    await user.click(within(await waitFor(() => rowOf('Keep me'))).getByRole('button', { name: 'Delete' }))
    expect(confirm).toHaveBeenCalledWith('Delete this conversation? This cannot be undone.')
    expect(backend.changes()).toEqual([])

    confirm.mockReturnValue(true)
    backend.state.failWith = 500
    await user.click(within(rowOf('Keep me')).getByRole('button', { name: 'Delete' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to delete conversation (500)')
    expect(screen.getByText('Keep me')).toBeInTheDocument()

    backend.state.failWith = 0
    await user.click(within(rowOf('Keep me')).getByRole('button', { name: 'Delete' }))
    await waitFor(() => expect(screen.queryByText('Keep me')).not.toBeInTheDocument())
    expect(screen.queryByRole('alert')).not.toBeInTheDocument()
  })

  it('renames in place, ignoring a blank name and keeping the field open on failure', async () => {
    const backend = historyBackend([{ id: 'a', name: 'Draft' }])
    renderSessions()
    const user = userEvent.setup()
    await user.click(within(await waitFor(() => rowOf('Draft'))).getByRole('button', { name: 'Rename' }))
    const field = screen.getByRole('textbox', { name: 'Conversation name' })
    expect(field).toHaveFocus()
    await user.clear(field)
    await user.type(field, '   {Enter}')
    expect(backend.changes()).toEqual([])
    expect(field).toBeInTheDocument()

    backend.state.failWith = 403
    await user.clear(field)
    await user.type(field, ' Q3 review {Enter}')
    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to rename conversation (403)')
    expect(field).toBeInTheDocument()

    backend.state.failWith = 0
    await user.click(screen.getByRole('button', { name: 'Save' }))
    expect(await screen.findByText('Q3 review')).toBeInTheDocument()
    expect(screen.queryByRole('textbox')).not.toBeInTheDocument()
    expect(backend.changes().map((call) => call.init?.body)).toEqual(['{"name":"Q3 review"}', '{"name":"Q3 review"}'])
  })

  it('shows the load failure and the empty list text', async () => {
    historyBackend([])
    renderSessions()
    expect(await screen.findByText('No conversations yet. Start a chat and it will appear here.')).toBeInTheDocument()
    vi.stubGlobal('fetch', () => Promise.resolve(new Response('', { status: 503 })))
    await userEvent.setup().click(screen.getByRole('button', { name: 'Refresh' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to load conversations (503)')
  })
})
