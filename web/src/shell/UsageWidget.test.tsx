import { act, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { PORTAL_URL } from '../core/settings'
import { jsonResponse } from '../test/page-fetch'
import { SIGNED_IN_USER } from '../test/fake-services'
import { fakeBackend } from './testing/fake-backend'
import { resetClientState } from './testing/client-state'
import { USAGE_POLL_INTERVAL_MS } from './use-usage-summary'
import type { UsageSummary } from './usage-rules'
import { UsageWidget } from './UsageWidget'

const FREE_AT_40: UsageSummary = { accountType: 'free', tokensUsed: 40_000, tokenLimit: 100_000, percentage: 40, throttled: false }

/** A backend answering the usage endpoint with `answers` in turn (the last one repeats). */
function backendAnswering(...answers: (UsageSummary | number)[]) {
  const backend = fakeBackend({ account: SIGNED_IN_USER, memberships: { 'user-1': 'org 1/a' } })
  backend.onRest('GET /ai/usage', () => {
    const answer = answers.length > 1 ? answers.shift()! : answers[0]
    return typeof answer === 'number' ? jsonResponse({ error: 'Unavailable' }, answer) : jsonResponse(answer)
  })
  return backend
}

beforeEach(resetClientState)
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('UsageWidget', () => {
  it('asks for the organisation usage with the id URL-encoded and shows the full box', async () => {
    const backend = backendAnswering(FREE_AT_40)
    render(<UsageWidget />)
    const box = await screen.findByRole('group', { name: 'AI usage 40 percent' })
    expect(backend.restRequests('GET /ai/usage')[0].path).toBe('/ai/usage?organisationId=org%201%2Fa')
    expect(box).toHaveAttribute('title', `${(40_000).toLocaleString()} of ${(100_000).toLocaleString()} monthly AI tokens used · free plan`)
    expect(box).toHaveTextContent('AI Usage40%')
    expect(box).toHaveTextContent('40K / 100K tokens')
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '40')
    const upgrade = screen.getByRole('link', { name: 'Upgrade' })
    expect(upgrade).toHaveAttribute('href', `${PORTAL_URL}/account`)
    expect(upgrade).toHaveAttribute('title', 'Open plans and billing (free plan)')
  })

  it('stays hidden when the token limit is 0', async () => {
    const backend = backendAnswering({ ...FREE_AT_40, tokenLimit: 0 })
    const { container } = render(<UsageWidget />)
    await waitFor(() => expect(backend.restRequests('GET /ai/usage')).toHaveLength(1))
    expect(container).toBeEmptyDOMElement()
  })

  it('warns near the limit and offers the upgrade at the limit', async () => {
    backendAnswering({ ...FREE_AT_40, percentage: 95 })
    const { unmount } = render(<UsageWidget />)
    expect(await screen.findByText('Almost at the monthly AI limit')).toBeInTheDocument()
    expect(screen.getByText('95%')).toHaveClass('text-orange-600')
    unmount()

    backendAnswering({ ...FREE_AT_40, accountType: 'pro', throttled: true })
    render(<UsageWidget />)
    expect(await screen.findByRole('link', { name: 'Upgrade now' })).toBeInTheDocument()
    expect(screen.getByText('Limit reached')).toBeInTheDocument()
    expect(screen.getByText('Monthly limit reached')).toBeInTheDocument()
  })

  it('shows the compact pill with the percentage, or "Upgrade" at the limit', async () => {
    backendAnswering({ ...FREE_AT_40, percentage: 72.5 })
    const { unmount } = render(<UsageWidget compact />)
    const pill = await screen.findByRole('link', { name: '72.5%' })
    expect(pill).toHaveAttribute('title', `${(40_000).toLocaleString()} of ${(100_000).toLocaleString()} monthly AI tokens used. Open plans and billing.`)
    expect(pill).toHaveAttribute('target', '_blank')
    unmount()

    backendAnswering({ ...FREE_AT_40, percentage: 100 })
    render(<UsageWidget compact />)
    expect(await screen.findByRole('link', { name: 'Upgrade' })).toBeInTheDocument()
  })

  it('refreshes every 20 seconds and keeps the last answer when a refresh fails', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true })
    const backend = backendAnswering(FREE_AT_40, 503, { ...FREE_AT_40, percentage: 55 })
    render(<UsageWidget />)
    await screen.findByText('40%')

    await act(() => vi.advanceTimersByTimeAsync(USAGE_POLL_INTERVAL_MS))
    await waitFor(() => expect(backend.restRequests('GET /ai/usage')).toHaveLength(2))
    await act(() => vi.advanceTimersByTimeAsync(0))
    expect(screen.getByText('40%')).toBeInTheDocument()

    await act(() => vi.advanceTimersByTimeAsync(USAGE_POLL_INTERVAL_MS))
    expect(await screen.findByText('55%')).toBeInTheDocument()
  })

  it('asks nothing for a user without organisation', async () => {
    const backend = fakeBackend({ account: SIGNED_IN_USER })
    const { container } = render(<UsageWidget />)
    await waitFor(() => expect(backend.appwrite.state.membershipLookups).toHaveLength(1))
    expect(backend.restRequests('GET /ai/usage')).toHaveLength(0)
    expect(container).toBeEmptyDOMElement()
  })
})
