// @vitest-environment-options {"url": "http://halvexhost.localhost/"}
// A page whose host name carries the desktop host's marker word: no human verification.
import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getOrganisationId } from '../core/identity'
import { SIGNED_IN_USER } from '../test/fake-services'
import { fakeBackend } from '../shell/testing/fake-backend'
import { resetClientState } from '../shell/testing/client-state'
import { renderRoutes } from '../shell/testing/render-routes'
import { RegisterPage } from './RegisterPage'
import { accountRoutes } from './testing/account-routes'
import { scriptRegistrationAgent } from './testing/registration-agent'

const PASSWORD = 'a-very-long-password'
const COMPLETED = {
  sessionId: 'reg-1',
  step: 'done',
  reply: 'All set!',
  done: true,
  registration: { email: SIGNED_IN_USER.email, organisationName: 'Acme Ltd' },
}

beforeEach(resetClientState)
afterEach(() => vi.unstubAllGlobals())

function renderRegister() {
  return renderRoutes(['/auth', '/register'], accountRoutes('/register', <RegisterPage />))
}

async function answer(text: string) {
  await userEvent.type(screen.getByRole('textbox', { name: 'Your answer' }), `${text}{Enter}`)
}

describe('registration inside the desktop host', () => {
  it('runs the conversation, masks the password and opens the chat after the sign-in', async () => {
    const backend = fakeBackend({ memberships: { 'user-1': 'org-1' } })
    backend.addUser(SIGNED_IN_USER, PASSWORD)
    const sent = scriptRegistrationAgent(backend, [
      { sessionId: 'reg-1', step: 'greet', reply: 'Hi! Your e-mail?' },
      { sessionId: 'reg-1', step: 'password', reply: 'Choose a password.' },
      COMPLETED,
    ])
    const router = renderRegister()
    expect(await screen.findByText('Hi! Your e-mail?')).toBeInTheDocument()
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument()

    await answer(SIGNED_IN_USER.email)
    const composer = await screen.findByPlaceholderText('Password (at least 8 characters)')
    await userEvent.type(composer, `${PASSWORD}{Enter}`)

    expect(await screen.findByText(/Account ready for Acme Ltd/)).toBeInTheDocument()
    expect(screen.getByText('••••••••••••')).toBeInTheDocument()
    expect(screen.queryByText(PASSWORD)).not.toBeInTheDocument()
    expect(sent()).toEqual([
      {},
      { sessionId: 'reg-1', message: SIGNED_IN_USER.email },
      { sessionId: 'reg-1', message: PASSWORD },
    ])
    await waitFor(() => expect(screen.getByPlaceholderText('Registration complete')).toBeDisabled())
    expect(router.state.location.pathname).toBe('/register')

    await waitFor(() => expect(router.state.location.pathname).toBe('/'), { timeout: 3000 })
    expect(router.state.historyAction).toBe('REPLACE')
    const session = backend.requests.find((request) => request.path === '/account/sessions/email')
    expect(session?.body).toEqual({ email: SIGNED_IN_USER.email, password: PASSWORD })
    await expect(getOrganisationId()).resolves.toBe('org-1')
  })

  it('keeps a failed turn in the transcript and sends a first answer with an empty id after a failed start', async () => {
    const backend = fakeBackend()
    const sent = scriptRegistrationAgent(backend, [503, 500, { sessionId: 'reg-9', step: 'greet', reply: 'Back again.' }])
    renderRegister()
    expect(await screen.findByRole('alert')).toHaveTextContent('Request failed (503)')

    await answer('Ada')
    expect(await screen.findByRole('alert')).toHaveTextContent('Request failed (500)')
    expect(screen.getByText('Ada')).toBeInTheDocument()
    await answer('Ada again')
    expect(await screen.findByText('Back again.')).toBeInTheDocument()
    expect(sent()).toEqual([{}, { sessionId: '', message: 'Ada' }, { sessionId: '', message: 'Ada again' }])
  })

  it('sends on Enter but never on Shift+Enter', async () => {
    const backend = fakeBackend()
    const sent = scriptRegistrationAgent(backend, [
      { sessionId: 'reg-1', step: 'greet', reply: 'Tell me about your company.' },
      { sessionId: 'reg-1', step: 'greet', reply: 'Thanks.' },
    ])
    renderRegister()
    await screen.findByText('Tell me about your company.')
    const composer = screen.getByRole('textbox', { name: 'Your answer' })
    await userEvent.type(composer, 'Line one{Shift>}{Enter}{/Shift}Line two')
    expect(composer).toHaveValue('Line one\nLine two')
    expect(sent()).toHaveLength(1)
    await userEvent.type(composer, '{Enter}')
    expect(await screen.findByText('Thanks.')).toBeInTheDocument()
    await waitFor(() => expect(composer).toHaveFocus())
    expect(sent()[1]).toEqual({ sessionId: 'reg-1', message: 'Line one\nLine two' })
  })

  it('keeps the completion card and explains when the sign-in after completion fails', async () => {
    const backend = fakeBackend()
    backend.fail('create-session', '')
    scriptRegistrationAgent(backend, [{ sessionId: 'reg-1', step: 'password', reply: 'Password?' }, COMPLETED])
    const router = renderRegister()
    await screen.findByText('Password?')
    await answer(PASSWORD)
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Account created. Please sign in with your email and password.',
    )
    expect(screen.getByText(/Account ready for Acme Ltd/)).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'sign in here' }))
    expect(router.state.location.pathname).toBe('/auth')
  })
})
