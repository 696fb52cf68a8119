import { act, render, screen, waitFor } from '@testing-library/react'
import { showToast } from '../ui/toast'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { SIGNED_IN_USER } from '../test/fake-services'
import { App } from './App'
import { fakeBackend } from './testing/fake-backend'

afterEach(() => vi.unstubAllGlobals())

describe('App', () => {
  it('routes by the URL fragment and replaces an unknown path by "/" without a new history entry', async () => {
    fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org-1' } })
    window.location.hash = '#/no/such/page'
    const entries = window.history.length
    render(<App />)
    await waitFor(() => expect(window.location.hash).toBe('#/'))
    expect(window.history.length).toBe(entries)
    expect(await screen.findByRole('textbox', { name: 'Message' })).toBeInTheDocument()
  })

  it('shows toasts at the bottom right', async () => {
    fakeBackend({ account: null })
    window.location.hash = '#/auth'
    render(<App />)
    // The toast area is its own chunk: wait until it is mounted (its list appears with the first toast).
    await waitFor(() => expect(document.querySelector('section[aria-label^="Notifications"]')).not.toBeNull())
    await act(() => showToast('New insight', { description: 'First line\nSecond line' }))
    expect(await screen.findByText('New insight')).toBeInTheDocument()
    expect(screen.getByText(/First line/)).toHaveClass('whitespace-pre-line')
    const toaster = document.querySelector('[data-sonner-toaster]')
    expect(toaster).toHaveAttribute('data-y-position', 'bottom')
    expect(toaster).toHaveAttribute('data-x-position', 'right')
  })

  it('shows the address of a link the desktop host could not open, and copies it whole', async () => {
    fakeBackend({ account: null })
    const writeText = vi.fn(async () => undefined)
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } })
    window.location.hash = '#/auth'
    render(<App />)
    await waitFor(() => expect(document.querySelector('section[aria-label^="Notifications"]')).not.toBeNull())
    const address = `https://portal.example.com/${'r'.repeat(500)}`
    act(() => {
      window.dispatchEvent(new CustomEvent('halvex:open-failed', { detail: { address, reason: 'Operation not supported' } }))
    })
    expect(await screen.findByText('Could not open this address outside the app')).toBeInTheDocument()
    expect(screen.getByText(/^https:\/\/portal\.example\.com\/r+…$/)).toBeInTheDocument()
    await act(async () => screen.getByRole('button', { name: 'Copy address' }).click())
    expect(writeText).toHaveBeenCalledWith(address)
  })
})
