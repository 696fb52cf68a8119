import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import { deferred, fakeBackend, type FailingOperation, type RestHandler } from '../shell/testing/fake-backend'
import { resetClientState } from '../shell/testing/client-state'
import { renderRoutes } from '../shell/testing/render-routes'
import { OnboardingPage } from './OnboardingPage'
import { accountRoutes } from './testing/account-routes'

type Backend = ReturnType<typeof fakeBackend>

function renderOnboarding() {
  return renderRoutes(['/onboarding'], accountRoutes('/onboarding', <OnboardingPage />))
}

/** A signed-in user whose settings writes are answered by `settings`. */
function backendFor(memberships: Record<string, string> = {}, settings: RestHandler = () => jsonResponse({ document: {} })) {
  const backend = fakeBackend({ account: SIGNED_IN_USER, memberships })
  backend.onRest('POST /settings', settings)
  return backend
}

async function completeSteps(name: string, description: string) {
  await userEvent.type(screen.getByRole('textbox', { name: 'Company name' }), name)
  await userEvent.click(screen.getByRole('button', { name: 'Continue' }))
  await userEvent.type(screen.getByRole('textbox', { name: 'What your company does' }), description)
  await userEvent.click(screen.getByRole('button', { name: 'Get Started' }))
}

/** The writes that reached either server, in order. */
function writes(backend: Backend): string[] {
  return backend.requests
    .filter((request) => request.method !== 'GET' && !request.path.startsWith('/account/jwts'))
    .map((request) => `${request.method} ${request.path}`)
}

beforeEach(resetClientState)
afterEach(() => vi.unstubAllGlobals())

describe('onboarding', () => {
  it('creates the organisation, the owner membership and the workspace context in order, then opens the chat', async () => {
    const backend = backendFor()
    const router = renderOnboarding()
    await completeSteps('  Acme Corp ', ' We make widgets. ')
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))

    expect(writes(backend)).toEqual([
      expect.stringMatching(/^POST \/databases\/.+\/collections\/organisations\/documents$/),
      expect.stringMatching(/^POST \/databases\/.+\/collections\/user_organisations\/documents$/),
      'POST /settings',
    ])
    const [organisation] = backend.documents.organisations
    const [membership] = backend.documents.user_organisations
    expect(organisation).toMatchObject({ name: 'Acme Corp', email: SIGNED_IN_USER.email, plan: 'free', status: 'active' })
    expect(membership).toMatchObject({
      user_id: 'user-1',
      organisation_id: organisation.$id,
      organisation_name: 'Acme Corp',
      role: 'owner',
    })
    expect(membership.$id).not.toBe(organisation.$id)
    expect(backend.restRequests('POST /settings')[0].body).toEqual({
      organisationId: organisation.$id,
      settingKey: 'workspace_context',
      settingValue: { companyName: 'Acme Corp', description: 'We make widgets.', updatedAt: expect.any(String) },
    })
    expect(localStorage.getItem('halvex_onboarded')).toBe('true')
  })

  it('only stores the workspace context for a user who already has an organisation', async () => {
    const backend = backendFor({ 'user-1': 'org-7' })
    const router = renderOnboarding()
    await completeSteps('Acme', 'Widgets')
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(writes(backend)).toEqual(['POST /settings'])
    expect(backend.restRequests('POST /settings')[0].body).toMatchObject({ organisationId: 'org-7' })
  })

  it.each<[FailingOperation | 'settings', string[]]>([
    ['account', []],
    ['list-memberships', []],
    ['create-organisation', []],
    ['create-membership', ['organisations']],
    ['settings', ['organisations', 'user_organisations']],
  ])('stops at the first failure (%s), shows its message and stays', async (failing, created) => {
    const backend = backendFor({}, () => jsonResponse({ error: 'Server error' }, 500))
    if (failing !== 'settings') backend.fail(failing)
    const router = renderOnboarding()
    await completeSteps('Acme', 'Widgets')
    expect(await screen.findByRole('alert')).toHaveTextContent('Server error')
    expect(router.state.location.pathname).toBe('/onboarding')
    expect(Object.keys(backend.documents).filter((name) => backend.documents[name].length > 0)).toEqual(created)
    expect(backend.restRequests('POST /settings')).toHaveLength(failing === 'settings' ? 1 : 0)
    expect(localStorage.getItem('halvex_onboarded')).toBeNull()
  })

  it('ignores a second press while the workspace is being created', async () => {
    const stored = deferred<Response>()
    const backend = backendFor({}, () => stored.promise)
    const router = renderOnboarding()
    await completeSteps('Acme', 'Widgets')
    const button = await screen.findByRole('button', { name: 'Creating...' })
    expect(button).toBeDisabled()
    await userEvent.click(button)
    stored.resolve(jsonResponse({ document: {} }))
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(backend.documents.organisations).toHaveLength(1)
  })

  it('needs a name and a description, and Enter submits neither step', async () => {
    const backend = backendFor()
    renderOnboarding()
    expect(screen.getByRole('button', { name: 'Continue' })).toBeDisabled()
    await userEvent.type(screen.getByRole('textbox', { name: 'Company name' }), 'Acme{Enter}')
    expect(screen.getByRole('heading', { name: "What's your company name?" })).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'Continue' }))
    expect(screen.getByRole('button', { name: 'Get Started' })).toBeDisabled()
    await userEvent.type(screen.getByRole('textbox', { name: 'What your company does' }), 'Widgets{Enter}')
    expect(writes(backend)).toEqual([])
  })
})
