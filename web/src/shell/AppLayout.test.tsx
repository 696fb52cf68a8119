import { screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getOrganisationId } from '../core/identity'
import { BUILD_TIME, PORTAL_URL } from '../core/settings'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import { AppLayout } from './AppLayout'
import { appRoutes } from './routes'
import { fakeBackend } from './testing/fake-backend'
import { resetClientState } from './testing/client-state'
import { stubWindowWidth } from './testing/media-query'
import { renderRoutes } from './testing/render-routes'

const MEMBER = { account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1', 'user-2': 'org-2' } }

/** A backend whose insight list holds `count` open insights. */
function backendWithInsights(count: number) {
  const backend = fakeBackend(MEMBER)
  const insights = Array.from({ length: count }, (_, index) => ({ $id: `i${index}`, title: `Insight ${index}` }))
  backend.onRest('GET /ai/insights', () => jsonResponse({ data: insights }))
  return backend
}

beforeEach(resetClientState)
afterEach(() => vi.unstubAllGlobals())

describe('signed-in layout on a wide window', () => {
  it('writes the session markers and highlights the current item, "/" only on exactly "/"', async () => {
    backendWithInsights(0)
    renderRoutes(['/settings'])
    const nav = await screen.findByRole('navigation', { name: 'Main' })
    expect(within(nav).getByRole('link', { name: 'Settings' })).toHaveAttribute('aria-current', 'page')
    expect(within(nav).getByRole('link', { name: 'New Chat' })).not.toHaveAttribute('aria-current')
    expect(localStorage.getItem('halvex_token')).toBe('appwrite-session')
    expect(localStorage.getItem('halvex_user')).toBe(SIGNED_IN_USER.email)
  })

  it.each([
    [10, '10'],
    [100, '99+'],
  ])('shows %i unread insights as %s on the AI Feed item', async (count, label) => {
    backendWithInsights(count)
    renderRoutes(['/'])
    const feedLink = await screen.findByRole('link', { name: /AI Feed/ })
    await waitFor(() => expect(feedLink).toHaveTextContent(`AI Feed${label}`))
  })

  it('links to plans and billing in a new window and shows the build time', async () => {
    backendWithInsights(0)
    renderRoutes(['/'])
    const billing = await screen.findByRole('link', { name: 'Plans & billing' })
    expect(billing).toHaveAttribute('href', `${PORTAL_URL}/account`)
    expect(billing).toHaveAttribute('target', '_blank')
    expect(billing).toHaveAttribute('rel', 'noreferrer')
    const stamp = screen.getByText(`Build: ${new Date(BUILD_TIME).toLocaleString()}`)
    expect(stamp).toHaveAttribute('title', 'Frontend build time')
  })
})

describe('signed-in layout on a narrow window', () => {
  beforeEach(() => stubWindowWidth(500))

  it.each([
    [0, null, 'AI Feed'],
    [10, '9+', '10 unread insights'],
    [100, '9+', '100 unread insights'],
  ])('shows %i unread insights on the bell', async (count, badge, label) => {
    backendWithInsights(count)
    const router = renderRoutes(['/data'])
    const bell = await screen.findByRole('button', { name: label })
    await waitFor(() => expect(bell.textContent).toBe(badge ?? ''))
    await userEvent.click(bell)
    expect(router.state.location.pathname).toBe('/feed')
  })

  it('opens the drawer from the menu and closes it by the close button or by choosing an item', async () => {
    backendWithInsights(0)
    const router = renderRoutes(['/'])
    await userEvent.click(await screen.findByRole('button', { name: 'Open navigation' }))
    await userEvent.click(screen.getByRole('button', { name: 'Close navigation' }))
    expect(screen.queryByRole('navigation', { name: 'Main' })).not.toBeInTheDocument()

    await userEvent.click(screen.getByRole('button', { name: 'Open navigation' }))
    await userEvent.click(screen.getByRole('link', { name: 'History' }))
    expect(router.state.location.pathname).toBe('/sessions')
    expect(screen.queryByRole('navigation', { name: 'Main' })).not.toBeInTheDocument()

    // Back on the path it was first opened on, the drawer stays closed.
    await router.navigate('/')
    await screen.findByRole('textbox', { name: 'Message' })
    expect(screen.queryByRole('navigation', { name: 'Main' })).not.toBeInTheDocument()
  })
})

describe('account check and sign-out', () => {
  it('sends a visitor without a session to sign-in and drops the session marker', async () => {
    fakeBackend({ account: null })
    localStorage.setItem('halvex_token', 'appwrite-session')
    localStorage.setItem('halvex_user', 'old@example.test')
    const router = renderRoutes(['/'], [
      { element: <AppLayout />, children: [{ path: '/', element: <p>page</p> }] },
      { path: '/auth', element: <p>sign-in</p> },
    ])
    await waitFor(() => expect(router.state.location.pathname).toBe('/auth'))
    expect(screen.queryByText('page')).not.toBeInTheDocument()
    expect(localStorage.getItem('halvex_token')).toBeNull()
    expect(localStorage.getItem('halvex_user')).toBe('old@example.test')
  })

  it.each([
    ['the session is deleted', false],
    ['deleting the session fails', true],
  ])('signs out to "/auth" with caches reset when %s', async (_case, deleteFails) => {
    const backend = backendWithInsights(0)
    if (deleteFails) backend.fail('delete-session')
    // A plain page on "/auth": the sign-in page would send a still-open session straight back.
    const router = renderRoutes(['/'], [
      { path: '/auth', element: <p>sign-in</p> },
      ...appRoutes.filter((route) => route.path !== '/auth'),
    ])
    await expect(getOrganisationId()).resolves.toBe('org-1')

    await userEvent.click(await screen.findByRole('button', { name: 'Sign out' }))
    await waitFor(() => expect(router.state.location.pathname).toBe('/auth'))
    expect(backend.requests.some((r) => r.method === 'DELETE' && r.path === '/account/sessions/current')).toBe(true)
    expect(localStorage.getItem('halvex_token')).toBeNull()
    expect(localStorage.getItem('halvex_user')).toBeNull()

    // The next account is read afresh, not taken from the previous user's cache.
    backend.appwrite.state.account = { $id: 'user-2', email: 'bo@example.test', name: 'Bo' }
    await expect(getOrganisationId()).resolves.toBe('org-2')
  })
})
