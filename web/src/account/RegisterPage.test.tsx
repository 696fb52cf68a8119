import { screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBackend } from '../shell/testing/fake-backend'
import { resetClientState } from '../shell/testing/client-state'
import { renderRoutes } from '../shell/testing/render-routes'
import { RegisterPage } from './RegisterPage'
import { accountRoutes } from './testing/account-routes'
import { installFakeRecaptcha } from './testing/fake-recaptcha'
import { scriptRegistrationAgent } from './testing/registration-agent'

const recaptcha = installFakeRecaptcha()

beforeEach(resetClientState)
afterEach(() => vi.unstubAllGlobals())

function overlay() {
  return screen.queryByRole('dialog', { name: "Verify you're human" })
}

describe('registration in a web deployment', () => {
  it('starts only after the check, with its token, and never restarts after the token expires', async () => {
    const backend = fakeBackend()
    const sent = scriptRegistrationAgent(backend, [{ sessionId: 'reg-1', step: 'greet', reply: 'Hello! What is your name?' }])
    renderRoutes(['/register'], accountRoutes('/register', <RegisterPage />))
    expect(overlay()).toBeInTheDocument()
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    expect(sent()).toEqual([])

    recaptcha.pass('token-1')
    expect(await screen.findByText('Hello! What is your name?')).toBeInTheDocument()
    expect(sent()).toEqual([{ captchaToken: 'token-1' }])
    expect(overlay()).not.toBeInTheDocument()

    // The checkbox stays in place behind the page: only a live checkbox can report its expiry.
    const checkbox = recaptcha.latest()
    expect(checkbox.container.isConnected).toBe(true)
    expect(recaptcha.resets).toEqual([])

    recaptcha.expire()
    expect(overlay()).toBeInTheDocument()
    expect(overlay()).toContainElement(checkbox.container)
    recaptcha.pass('token-2')
    expect(overlay()).not.toBeInTheDocument()
    expect(sent()).toHaveLength(1)
  })

  it('shows a refused start in the overlay and asks for a new check, which starts again', async () => {
    const backend = fakeBackend()
    const sent = scriptRegistrationAgent(backend, [403, { sessionId: 'reg-2', step: 'greet', reply: 'Welcome!' }])
    renderRoutes(['/register'], accountRoutes('/register', <RegisterPage />))
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    const checkboxes = recaptcha.rendered.length
    recaptcha.pass('token-1')

    const errors = await screen.findAllByRole('alert')
    expect(errors[errors.length - 1]).toHaveTextContent('Request failed (403)')
    expect(overlay()).toBeInTheDocument()
    await waitFor(() => expect(recaptcha.rendered).toHaveLength(checkboxes + 1))

    recaptcha.pass('token-2')
    expect(await screen.findByText('Welcome!')).toBeInTheDocument()
    expect(sent()).toEqual([{ captchaToken: 'token-1' }, { captchaToken: 'token-2' }])
  })

  it('shows the failure text in place of a checkbox that reports an error', async () => {
    fakeBackend()
    renderRoutes(['/register'], accountRoutes('/register', <RegisterPage />))
    await waitFor(() => expect(recaptcha.rendered.length).toBeGreaterThan(0))
    recaptcha.fail()
    expect(
      screen.getByText('Human verification could not load. Check your connection and refresh the page.'),
    ).toBeInTheDocument()
  })
})
