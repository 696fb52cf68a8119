import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getOrganisationId } from '../core/identity'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import { deferred, fakeBackend } from '../shell/testing/fake-backend'
import { resetClientState } from '../shell/testing/client-state'
import { renderRoutes } from '../shell/testing/render-routes'
import { SignInPage } from './SignInPage'
import { accountRoutes } from './testing/account-routes'
import { installFakeRecaptcha } from './testing/fake-recaptcha'

const PASSWORD = 'correct horse'
const recaptcha = installFakeRecaptcha()

function renderSignIn() {
  return renderRoutes(['/auth'], accountRoutes('/auth', <SignInPage />))
}

async function fillCredentials(email = SIGNED_IN_USER.email, password = PASSWORD) {
  await userEvent.type(screen.getByLabelText('Email'), email)
  await userEvent.type(screen.getByLabelText('Password'), password)
}

function sessionRequests(backend: ReturnType<typeof fakeBackend>) {
  return backend.requests.filter((request) => request.path === '/account/sessions/email')
}

beforeEach(resetClientState)
afterEach(() => vi.unstubAllGlobals())

describe('sign-in page in a web deployment', () => {
  it('asks for the human check before anything is sent', async () => {
    const backend = fakeBackend()
    renderSignIn()
    await fillCredentials()
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }))
    expect(screen.getByRole('alert')).toHaveTextContent('Please complete the CAPTCHA verification.')
    expect(sessionRequests(backend)).toHaveLength(0)
  })

  it.each([
    ['with an organisation goes to the chat', { 'user-1': 'org-1' }, false, '/'],
    ['without an organisation goes to onboarding', {}, false, '/onboarding'],
    ['whose organisation lookup fails goes to onboarding', { 'user-1': 'org-1' }, true, '/onboarding'],
  ])('a user %s', async (_case, memberships, lookupFails, destination) => {
    const backend = fakeBackend({ memberships })
    backend.addUser(SIGNED_IN_USER, PASSWORD)
    if (lookupFails) backend.fail('list-memberships')
    const router = renderSignIn()
    await fillCredentials()
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.pass('token-1')
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }))
    await waitFor(() => expect(router.state.location.pathname).toBe(destination))
    expect(sessionRequests(backend)[0].body).toEqual({ email: SIGNED_IN_USER.email, password: PASSWORD })
    expect(localStorage.getItem('halvex_token')).toBe('appwrite-session')
    expect(localStorage.getItem('halvex_user')).toBe(SIGNED_IN_USER.email)
  })

  it('shows the server message for wrong credentials and asks for a fresh check', async () => {
    const backend = fakeBackend()
    backend.addUser(SIGNED_IN_USER, PASSWORD)
    renderSignIn()
    await fillCredentials(SIGNED_IN_USER.email, 'wrong password')
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.pass('token-1')
    const checkboxes = recaptcha.rendered.length
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid credentials. Please check the email and password.')
    await waitFor(() => expect(recaptcha.rendered).toHaveLength(checkboxes + 1))
    expect(recaptcha.resets).toContain(checkboxes - 1)

    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }))
    expect(screen.getByRole('alert')).toHaveTextContent('Please complete the CAPTCHA verification.')
    expect(sessionRequests(backend)).toHaveLength(1)
  })

  it('goes straight to the chat with a live session, replacing the entry', async () => {
    fakeBackend({ account: SIGNED_IN_USER })
    const router = renderSignIn()
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(router.state.historyAction).toBe('REPLACE')
  })

  it('creates an account and organisation in create mode, keeping typed values across modes', async () => {
    const backend = fakeBackend()
    backend.addUser(SIGNED_IN_USER, PASSWORD)
    const registered = deferred<Response>()
    backend.onRest('POST /onboarding/register', () => registered.promise)
    const router = renderSignIn()
    await fillCredentials()
    await userEvent.click(screen.getByRole('button', { name: "Don't have an account? Sign up" }))
    expect(screen.getByRole('heading', { name: 'Create account' })).toBeInTheDocument()
    expect(screen.getByLabelText('Email')).toHaveValue(SIGNED_IN_USER.email)
    await userEvent.type(screen.getByLabelText('Name'), 'Ada')
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.pass('token-2')
    await userEvent.click(screen.getByRole('button', { name: 'Create account' }))

    expect(screen.getByRole('button', { name: 'Please wait...' })).toBeDisabled()
    registered.resolve(jsonResponse({ ok: true }, 201))
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(backend.restRequests('POST /onboarding/register')[0].body).toEqual({
      name: 'Ada',
      email: SIGNED_IN_USER.email,
      password: PASSWORD,
      organisationName: "Ada's Organisation",
      captchaToken: 'token-2',
    })
    expect(sessionRequests(backend)).toHaveLength(1)
  })

  it.each([
    ['its own sentence as it is', 409, 'This email is already registered', 'This email is already registered'],
    [
      'our text for a parameter message',
      400,
      'Invalid `password` param: Password must be between 8 and 256 characters long.',
      'Choose a password of 8 to 256 characters.',
    ],
  ])("shows the REST API's refusal, %s, and signs nobody in", async (_case, status, refusal, shown) => {
    const backend = fakeBackend()
    backend.onRest('POST /onboarding/register', () => jsonResponse({ error: refusal }, status))
    renderSignIn()
    await userEvent.click(screen.getByRole('button', { name: "Don't have an account? Sign up" }))
    await fillCredentials()
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.pass('token-3')
    await userEvent.click(screen.getByRole('button', { name: 'Create account' }))
    expect(await screen.findByRole('alert')).toHaveTextContent(shown)
    expect(sessionRequests(backend)).toHaveLength(0)
  })

  it('states the password rule of a new account and refuses a shorter password before sending', async () => {
    const backend = fakeBackend()
    renderSignIn()
    expect(screen.queryByText('At least 8 characters (at most 256).')).not.toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: "Don't have an account? Sign up" }))
    expect(screen.getByLabelText('Password')).toHaveAccessibleDescription('At least 8 characters (at most 256).')
    await fillCredentials(SIGNED_IN_USER.email, 'short')
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.pass('token-5')
    await userEvent.click(screen.getByRole('button', { name: 'Create account' }))
    expect(screen.getByRole('alert')).toHaveTextContent('Choose a password of 8 to 256 characters.')
    expect(backend.restRequests('POST /onboarding/register')).toHaveLength(0)
  })

  it('leads from create mode to the conversational registration', async () => {
    fakeBackend()
    const router = renderSignIn()
    await userEvent.click(screen.getByRole('button', { name: "Don't have an account? Sign up" }))
    await userEvent.click(screen.getByRole('button', { name: 'Create my account with Halvex Agent' }))
    expect(router.state.location.pathname).toBe('/register')
  })

  it("never shows a previous user's organisation to the next one", async () => {
    const backend = fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1', 'user-2': 'org-2' } })
    await expect(getOrganisationId()).resolves.toBe('org-1')
    const second = { $id: 'user-2', email: 'bo@example.test', name: 'Bo' }
    backend.addUser(second, PASSWORD)
    backend.appwrite.state.account = null

    const router = renderSignIn()
    await fillCredentials(second.email)
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.pass('token-4')
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }))
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    await expect(getOrganisationId()).resolves.toBe('org-2')
  })
})
