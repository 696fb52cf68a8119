// @vitest-environment-options {"url": "http://halvexhost.localhost/"}
// A page whose host name carries the desktop host's marker word: no human verification.
import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import { fakeBackend } from '../shell/testing/fake-backend'
import { resetClientState } from '../shell/testing/client-state'
import { renderRoutes } from '../shell/testing/render-routes'
import { SignInPage } from './SignInPage'
import { accountRoutes } from './testing/account-routes'

const PASSWORD = 'correct horse'

beforeEach(resetClientState)
afterEach(() => vi.unstubAllGlobals())

describe('sign-in page inside the desktop host', () => {
  it('shows no check and signs in at once', async () => {
    const backend = fakeBackend({ memberships: { 'user-1': 'org-1' } })
    backend.addUser(SIGNED_IN_USER, PASSWORD)
    const router = renderRoutes(['/auth'], accountRoutes('/auth', <SignInPage />))
    await userEvent.type(screen.getByLabelText('Email'), SIGNED_IN_USER.email)
    await userEvent.type(screen.getByLabelText('Password'), PASSWORD)
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }))
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(document.querySelector('script')).toBeNull()
  })

  it('sends "desktop" as the verification token in create mode, and the e-mail address for empty fields', async () => {
    const backend = fakeBackend()
    backend.addUser(SIGNED_IN_USER, PASSWORD)
    backend.onRest('POST /onboarding/register', () => jsonResponse({}, 201))
    const router = renderRoutes(['/auth'], accountRoutes('/auth', <SignInPage />))
    await userEvent.click(screen.getByRole('button', { name: "Don't have an account? Sign up" }))
    await userEvent.type(screen.getByLabelText('Email'), SIGNED_IN_USER.email)
    await userEvent.type(screen.getByLabelText('Password'), PASSWORD)
    await userEvent.click(screen.getByRole('button', { name: 'Create account' }))
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(backend.restRequests('POST /onboarding/register')[0].body).toEqual({
      name: SIGNED_IN_USER.email,
      email: SIGNED_IN_USER.email,
      password: PASSWORD,
      organisationName: `${SIGNED_IN_USER.email}'s Organisation`,
      captchaToken: 'desktop',
    })
  })
})
