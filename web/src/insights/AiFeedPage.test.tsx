import { render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { MemoryRouter, Route, Routes, useLocation } from 'react-router'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { PORTAL_URL } from '../core/settings'
import { SIGNED_IN_USER } from '../test/fake-services'
import { jsonResponse, type PageFetchAnswer } from '../test/page-fetch'
import { AiFeedPage } from './AiFeedPage'
import type { Insight } from './insight'
import { INSIGHTS_READ_EVENT, loadReadMap } from './insight-storage'
import { TEST_ORGANISATION as ORG, setUpSignedInServices, type SignedInServices } from './signed-in-services.test-helper'


const FEED: Insight[] = [
  {
    $id: 'old',
    title: 'Refunds resolved',
    severity: 'high',
    status: 'resolved',
    last_detected_at: '2025-01-01T00:00:00Z',
    recommended_actions: 'Audit refunds',
  },
  {
    $id: 'doc/7',
    title: 'Orders fell sharply',
    severity: 'high',
    description: 'Orders dropped 30%.\nMostly in the north.',
    source_label: 'Shopify',
    last_detected_at: '2025-03-01T00:00:00Z',
    occurrence_count: 3,
    recommended_actions: 'Check the campaign\n\n  Call the supplier ',
    evidence_json: '{"whyGenerated":"Week-on-week drop above 25%"}',
    verification_link: '/data-sources/shopify',
  },
  { $id: 'new-one', title: 'Churn creeping up', status: 'in_progress', evidence_json: '{broken' },
]

function ChatProbe() {
  const location = useLocation()
  return <p aria-label="chat location">{location.pathname + location.search}</p>
}

function renderFeed() {
  return render(
    <MemoryRouter initialEntries={['/feed']}>
      <Routes>
        <Route path="/feed" element={<AiFeedPage />} />
        <Route path="/c/:id" element={<ChatProbe />} />
      </Routes>
    </MemoryRouter>,
  )
}

/** REST answers by method and path below the API; anything else is a 404. */
function serveRoutes(services: SignedInServices, routes: Record<string, PageFetchAnswer>) {
  services.serve((url, init) => {
    const key = `${init?.method ?? 'GET'} ${url.slice(url.indexOf('/api') + 4)}`
    return routes[key]?.(url, init) ?? jsonResponse({ error: `unexpected ${key}` }, 404)
  })
}

function restRequests(services: SignedInServices): string[] {
  return services.restCalls().map((call) => `${call.init?.method ?? 'GET'} ${call.url.slice(call.url.indexOf('/api') + 4)}`)
}

const currentServices = setUpSignedInServices()
let services: SignedInServices
beforeEach(() => {
  services = currentServices()
})

describe('AiFeedPage', () => {
  it('lists open insights newest first with counts, marks everything read and tells the badge', async () => {
    serveRoutes(services, { 'GET /ai/insights': () => jsonResponse({ insights: FEED }) })
    const readEvents = vi.fn()
    window.addEventListener(INSIGHTS_READ_EVENT, readEvents)
    renderFeed()

    await waitFor(() => expect(readEvents).toHaveBeenCalledTimes(1))
    window.removeEventListener(INSIGHTS_READ_EVENT, readEvents)
    expect(Object.keys(loadReadMap(ORG)).sort()).toEqual(['doc/7', 'new-one', 'old'])

    expect(screen.getAllByRole('heading', { level: 3 }).map((heading) => heading.textContent)).toEqual([
      'Orders fell sharply',
      'Churn creeping up',
    ])
    for (const [label, count] of [['Open', '2'], ['High severity', '1'], ['Resolved / dismissed', '1'], ['All insights', '3']]) {
      expect(screen.getByText(label).nextElementSibling).toHaveTextContent(count)
    }
    expect(screen.getByRole('tab', { name: 'Open (2)' })).toHaveAttribute('aria-selected', 'true')

    const card = screen.getByRole('heading', { name: 'Orders fell sharply' }).closest('article')!
    expect(within(card).getByText('Seen 3×')).toBeInTheDocument()
    expect(within(card).getByText('Why: Week-on-week drop above 25%')).toBeInTheDocument()
    expect(within(card).getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      'Check the campaign',
      'Call the supplier',
    ])
    expect(within(card).getByRole('link', { name: 'Verify in portal' })).toHaveAttribute(
      'href',
      `${PORTAL_URL}/data-sources/shopify`,
    )
    const churn = screen.getByRole('heading', { name: 'Churn creeping up' }).closest('article')!
    expect(within(churn).getByText('In Progress')).toBeInTheDocument()
    expect(within(churn).queryByText(/^Why:/)).not.toBeInTheDocument()
  })

  it('shows closed insights on the closed tab without next steps', async () => {
    serveRoutes(services, { 'GET /ai/insights': () => jsonResponse({ data: FEED }) })
    renderFeed()
    await userEvent.click(await screen.findByRole('tab', { name: 'Closed (1)' }))
    const card = screen.getByRole('heading', { name: 'Refunds resolved' }).closest('article')!
    expect(within(card).getByText('Resolved')).toBeInTheDocument()
    expect(within(card).queryByText('Suggested next steps')).not.toBeInTheDocument()
    expect(screen.queryByRole('heading', { name: 'Orders fell sharply' })).not.toBeInTheDocument()
  })

  it('shows the empty state and marks nothing read for a user without organisation', async () => {
    delete services.appwrite.state.memberships[SIGNED_IN_USER.$id]
    serveRoutes(services, { 'GET /ai/insights': () => jsonResponse({ data: [] }) })
    renderFeed()
    expect(await screen.findByText('No insights yet')).toBeInTheDocument()
    expect(screen.getByRole('link', { name: 'Open the portal AI Feed' })).toHaveAttribute('href', `${PORTAL_URL}/ai-feed`)
    expect(localStorage.length).toBe(0)
  })

  it('generates, then loads again', async () => {
    let feed: Insight[] = []
    serveRoutes(services, {
      'GET /ai/insights': () => jsonResponse({ data: feed }),
      'POST /ai/insights/generate': () => {
        feed = [FEED[1]]
        return jsonResponse({ ok: true })
      },
    })
    renderFeed()
    await userEvent.click(await screen.findByRole('button', { name: 'Generate' }))
    expect(await screen.findByRole('heading', { name: 'Orders fell sharply' })).toBeInTheDocument()
    expect(restRequests(services)).toEqual(['GET /ai/insights', 'POST /ai/insights/generate', 'GET /ai/insights'])
    const generateCall = services.restCalls()[1]
    expect(generateCall.init?.body).toBe('{}')
  })

  it.each<[string, Response, string]>([
    ['the server message', jsonResponse({ error: 'Generation already running' }, 409), 'Generation already running'],
    ['the status text when the server says nothing', new Response('', { status: 502 }), 'Request failed (502)'],
  ])('a failed generate shows %s and keeps the list', async (_case, failure, message) => {
    serveRoutes(services, {
      'GET /ai/insights': () => jsonResponse({ data: [FEED[1]] }),
      'POST /ai/insights/generate': () => failure,
    })
    renderFeed()
    await userEvent.click(await screen.findByRole('button', { name: 'Generate' }))
    expect(await screen.findByRole('alert')).toHaveTextContent(message)
    expect(screen.getByRole('heading', { name: 'Orders fell sharply' })).toBeInTheDocument()
    expect(screen.queryByText('All insights')).not.toBeInTheDocument()
  })

  it('investigates an insight in a new chat', async () => {
    serveRoutes(services, {
      'GET /ai/insights': () => jsonResponse({ data: FEED }),
      'POST /ai/insights/doc%2F7/investigate': () =>
        jsonResponse({ conversationId: 'conv-9', prompt: 'Why did orders fall & where?' }),
    })
    renderFeed()
    const card = (await screen.findByRole('heading', { name: 'Orders fell sharply' })).closest('article')!
    await userEvent.click(within(card).getByRole('button', { name: 'Investigate with agent' }))
    expect(await screen.findByLabelText('chat location')).toHaveTextContent(
      '/c/conv-9?q=Why%20did%20orders%20fall%20%26%20where%3F&from=feed',
    )
  })

  it('reports an investigation the server could not start', async () => {
    serveRoutes(services, {
      'GET /ai/insights': () => jsonResponse({ data: FEED }),
      'POST /ai/insights/doc%2F7/investigate': () => jsonResponse({}),
    })
    renderFeed()
    const card = (await screen.findByRole('heading', { name: 'Orders fell sharply' })).closest('article')!
    await userEvent.click(within(card).getByRole('button', { name: 'Investigate with agent' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not start the investigation')
  })
})
