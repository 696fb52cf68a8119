import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { SIGNED_IN_USER } from '../test/fake-services'
import { lookupGuardState } from './guard-lookup'
import { fakeBackend } from './testing/fake-backend'
import { resetClientState } from './testing/client-state'
import { renderRoutes } from './testing/render-routes'

// The guard's lookup, counted: it runs once per mount of the guard.
vi.mock('./guard-lookup', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./guard-lookup')>()
  return { lookupGuardState: vi.fn(actual.lookupGuardState) }
})

// The data pages are chunks loaded on demand: load them once up front, so that a route shows its page
// as soon as the guard lets it through.
beforeAll(() => Promise.all([import('../data/DataPage'), import('../data/IntegrationsPage'), import('../data/KnowledgePage')]), 60_000)
beforeEach(() => {
  resetClientState()
  vi.mocked(lookupGuardState).mockClear()
})
afterEach(() => vi.unstubAllGlobals())

describe('route guard', () => {
  it('sends a guest to sign-in, replacing the entry and remembering the location asked for', async () => {
    fakeBackend({ account: null })
    const router = renderRoutes(['/settings?tab=account'])
    await waitFor(() => expect(router.state.location.pathname).toBe('/auth'))
    expect(router.state.historyAction).toBe('REPLACE')
    expect(router.state.location.state).toMatchObject({ from: { pathname: '/settings', search: '?tab=account' } })
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeInTheDocument()
  })

  it('sends a guest to sign-in when Appwrite cannot be reached', async () => {
    fakeBackend({ account: SIGNED_IN_USER }).fail('account')
    const router = renderRoutes(['/data'])
    await waitFor(() => expect(router.state.location.pathname).toBe('/auth'))
  })

  it.each(['/', '/c/abc', '/feed', '/settings'])(
    'sends a user without organisation from %s to onboarding, replacing the entry',
    async (path) => {
      fakeBackend({ account: SIGNED_IN_USER })
      const router = renderRoutes([path])
      await waitFor(() => expect(router.state.location.pathname).toBe('/onboarding'))
      expect(router.state.historyAction).toBe('REPLACE')
    },
  )

  it('treats a failing membership lookup as a user without organisation', async () => {
    const backend = fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1' } })
    backend.fail('list-memberships')
    const router = renderRoutes(['/reports'])
    await waitFor(() => expect(router.state.location.pathname).toBe('/onboarding'))
  })

  it('shows the guarded page and stays mounted while the user moves between pages', async () => {
    fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1' } })
    const router = renderRoutes(['/knowledge'])
    expect(await screen.findByRole('heading', { name: 'Knowledge' })).toBeInTheDocument()
    const layout = screen.getByRole('navigation', { name: 'Main' })

    await userEvent.click(screen.getByRole('link', { name: 'Integrations' }))
    expect(await screen.findByRole('heading', { name: 'Integrations' })).toBeInTheDocument()
    expect(router.state.location.pathname).toBe('/integrations')
    // Other parts of the layout look the identity up on their own schedule; the guard's own lookup
    // ran once, and the layout it guards is the same element as before the move.
    expect(lookupGuardState).toHaveBeenCalledTimes(1)
    expect(screen.getByRole('navigation', { name: 'Main' })).toBe(layout)
  })
})

describe('route table', () => {
  it('replaces an unknown path by "/"', async () => {
    fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1' } })
    const router = renderRoutes(['/no/such/page'])
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(router.state.historyAction).toBe('REPLACE')
    expect(await screen.findByRole('textbox', { name: 'Message' })).toBeInTheDocument()
  })

  it.each([
    ['/ask', 'textbox', 'Message'],
    ['/c/conv-1', 'textbox', 'Message'],
    ['/sessions', 'heading', 'History'],
    ['/integrations', 'heading', 'Integrations'],
  ] as const)('shows %s inside the signed-in layout', async (path, role, name) => {
    fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1' } })
    renderRoutes([path])
    expect(await screen.findByRole(role, { name })).toBeInTheDocument()
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeInTheDocument()
  })
})
