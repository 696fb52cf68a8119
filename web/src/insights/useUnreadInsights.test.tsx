import { act, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { Toaster } from 'sonner'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeHost } from '../test/fake-host'
import { SIGNED_IN_USER } from '../test/fake-services'
import { jsonResponse } from '../test/page-fetch'
import { INSIGHTS_READ_EVENT } from './insight-storage'
import type { Insight } from './insight'
import { useUnreadInsights } from './useUnreadInsights'
import { TEST_ORGANISATION as ORG, setUpSignedInServices, type SignedInServices } from './signed-in-services.test-helper'

const SEEN_KEY = `halvex_insight_seen:${ORG}`

function Layout() {
  const { unreadCount, preferences } = useUnreadInsights(true)
  return (
    <>
      <Toaster position="bottom-right" />
      <output aria-label="unread">{unreadCount}</output>
      <output aria-label="min severity">{preferences.minSeverity}</output>
    </>
  )
}

/** REST answers: the stored preferences and the current insight list (changeable between polls). */
function serveInsightApi(services: SignedInServices, preferences: unknown = null) {
  const api = { insights: [] as Insight[], failWith: 0 }
  services.serve((url) => {
    const path = url.slice(url.indexOf('/api') + 4)
    if (path.startsWith('/settings?')) {
      const documents = preferences === null ? [] : [{ setting_value: JSON.stringify(preferences) }]
      return jsonResponse({ documents })
    }
    if (path === '/ai/insights?limit=50') {
      return api.failWith ? jsonResponse({ error: 'down' }, api.failWith) : jsonResponse({ data: api.insights })
    }
    return jsonResponse({ error: 'unexpected' }, 404)
  })
  return api
}

function insightPolls(services: SignedInServices): number {
  return services.restCalls().filter((call) => call.url.endsWith('/ai/insights?limit=50')).length
}

function becomeVisible(): void {
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'))
  })
}

const currentServices = setUpSignedInServices()
let services: SignedInServices
beforeEach(() => {
  services = currentServices()
})

describe('useUnreadInsights', () => {
  it('stays silent on the first run for an organisation, even for insights that appear later', async () => {
    const api = serveInsightApi(services)
    api.insights = [
      { $id: 'a', title: 'Refunds doubled', severity: 'high' },
      { $id: 'b', title: 'Old issue', status: 'resolved' },
    ]
    render(<Layout />)
    await waitFor(() => expect(screen.getByLabelText('unread')).toHaveTextContent('1'))
    expect(Object.keys(JSON.parse(localStorage.getItem(SEEN_KEY)!))).toEqual(['a', 'b'])

    api.insights = [...api.insights, { $id: 'c', title: 'Stock running out', severity: 'high' }]
    becomeVisible()
    await waitFor(() => expect(screen.getByLabelText('unread')).toHaveTextContent('2'))
    expect(Object.keys(JSON.parse(localStorage.getItem(SEEN_KEY)!))).toContain('c')
    expect(screen.queryByText('Stock running out')).not.toBeInTheDocument()
  })

  it('alerts a new insight once with a toast whose View action opens the feed', async () => {
    localStorage.setItem(SEEN_KEY, '{}')
    const api = serveInsightApi(services)
    api.insights = [
      { fingerprint: 'f1', title: 'Refunds doubled', severity: 'high' },
      { fingerprint: 'f2', title: 'Minor drift', severity: 'low' },
    ]
    render(<Layout />)

    expect(await screen.findByText('Refunds doubled')).toBeInTheDocument()
    expect(screen.getByText('[HIGH] Refunds doubled')).toBeInTheDocument()
    expect(screen.queryByText(/Minor drift/)).not.toBeInTheDocument()

    fireEvent.click(screen.getByRole('button', { name: 'View' }))
    expect(window.location.hash).toBe('#/feed')

    api.insights = [...api.insights, { fingerprint: 'f3', title: 'Stock running out', severity: 'medium' }]
    becomeVisible()
    expect(await screen.findByText('[MEDIUM] Stock running out')).toBeInTheDocument()
    // The second alert names only the newcomer; the first insight is not alerted again.
    const second = screen.getByText('[MEDIUM] Stock running out').closest('[data-sonner-toast]')
    expect(second).toHaveTextContent('Stock running out')
    expect(second).not.toHaveTextContent('Refunds doubled')
  })

  it('raises the desktop notification through the host, asking for permission once', async () => {
    localStorage.setItem(SEEN_KEY, '{}')
    const host = installFakeHost({
      'plugin:notification|is_permission_granted': () => true,
      'plugin:notification|notify': () => null,
    })
    vi.stubGlobal('Notification', hostNotificationInterface())
    const api = serveInsightApi(services)
    api.insights = [
      { $id: 'a', title: 'A' },
      { $id: 'b', title: 'B', severity: 'low' },
      { $id: 'c', title: 'C', severity: 'high' },
      { $id: 'd', title: 'D', severity: 'high' },
    ]
    try {
      render(<Layout />)
      expect(await screen.findByText('3 new insights from Halvex')).toBeInTheDocument()
      const notificationCalls = host.calls.filter((call) => call.cmd.startsWith('plugin:notification'))
      expect(notificationCalls).toEqual([
        { cmd: 'plugin:notification|is_permission_granted', args: {} },
        { cmd: 'plugin:notification|is_permission_granted', args: {} },
        {
          cmd: 'plugin:notification|notify',
          args: {
            options: { title: '3 new insights from Halvex', body: '[MEDIUM] A\n[HIGH] C\n[HIGH] D', data: { route: '#/feed' } },
          },
        },
      ])
    } finally {
      host.uninstall()
    }
  })

  it('uses the stored preferences: no desktop notification when native is off, minimum severity applied', async () => {
    localStorage.setItem(SEEN_KEY, '{}')
    const host = installFakeHost({ 'plugin:notification|is_permission_granted': () => true })
    const api = serveInsightApi(services, { native: false, minSeverity: 'HIGH' })
    api.insights = [
      { $id: 'a', title: 'Medium one', severity: 'medium' },
      { $id: 'b', title: 'Urgent one', severity: 'high' },
    ]
    try {
      render(<Layout />)
      expect(await screen.findByText('Urgent one')).toBeInTheDocument()
      expect(screen.getByLabelText('min severity')).toHaveTextContent('high')
      expect(host.commands().filter((cmd) => cmd.startsWith('plugin:notification'))).toEqual([])
      const settingsCall = services.restCalls().find((call) => call.url.includes('/settings?'))
      expect(settingsCall?.url).toContain(`userId=${SIGNED_IN_USER.$id}&organisationId=${ORG}&settingKey=notification_preferences`)
    } finally {
      host.uninstall()
    }
  })

  it('records but does not alert while proactive alerts are off', async () => {
    localStorage.setItem(SEEN_KEY, '{}')
    const api = serveInsightApi(services, { proactive: false })
    api.insights = [{ $id: 'a', title: 'Quiet one', severity: 'high' }]
    render(<Layout />)
    await waitFor(() => expect(JSON.parse(localStorage.getItem(SEEN_KEY)!)).toHaveProperty('a'))
    expect(screen.getByLabelText('unread')).toHaveTextContent('1')
    expect(screen.queryByText('Quiet one')).not.toBeInTheDocument()
  })

  it('drops the count to 0 when insights are marked read', async () => {
    const api = serveInsightApi(services)
    api.insights = [{ $id: 'a', title: 'A' }, { $id: 'b', title: 'B' }]
    render(<Layout />)
    await waitFor(() => expect(screen.getByLabelText('unread')).toHaveTextContent('2'))
    act(() => {
      window.dispatchEvent(new CustomEvent(INSIGHTS_READ_EVENT))
    })
    expect(screen.getByLabelText('unread')).toHaveTextContent('0')
  })

  it('polls again five minutes after a poll ends, also after a failed one', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    const api = serveInsightApi(services)
    api.failWith = 500
    render(<Layout />)
    await waitFor(() => expect(insightPolls(services)).toBe(1))
    // Let the failed poll finish and schedule its successor.
    await act(() => vi.advanceTimersByTimeAsync(0))

    api.failWith = 0
    api.insights = [{ $id: 'a', title: 'A' }]
    await act(() => vi.advanceTimersByTimeAsync(290_000))
    expect(insightPolls(services)).toBe(1)
    await act(() => vi.advanceTimersByTimeAsync(10_000))
    await waitFor(() => expect(screen.getByLabelText('unread')).toHaveTextContent('1'))
    expect(insightPolls(services)).toBe(2)
  })

  it('never polls for a user without an organisation', async () => {
    delete services.appwrite.state.memberships[SIGNED_IN_USER.$id]
    serveInsightApi(services)
    render(<Layout />)
    await waitFor(() => expect(services.appwrite.state.membershipLookups).toEqual([SIGNED_IN_USER.$id]))
    await act(() => Promise.resolve())
    expect(services.restCalls()).toEqual([])
  })
})

/** The page's notification interface as the host's injected script provides it. */
function hostNotificationInterface() {
  const entry = window.__HALVEX_HOST__!
  return class HostNotification {
    static permission: NotificationPermission = 'default'
    static requestPermission = async (): Promise<NotificationPermission> =>
      (await entry.invoke('plugin:notification|request_permission')) as NotificationPermission
    constructor(title: string, options: NotificationOptions = {}) {
      void entry.invoke('plugin:notification|notify', { options: { ...options, title } })
    }
  }
}
