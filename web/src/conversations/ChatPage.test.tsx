import { act, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { PORTAL_URL } from '../core/settings'
import { ChatPage } from './ChatPage'
import { chatBackend } from './testing/chat-backend'

function renderChat(path = '/') {
  const router = createMemoryRouter(
    ['/', '/ask', '/c/:id'].map((routePath) => ({ path: routePath, element: <ChatPage /> })),
    { initialEntries: [path] },
  )
  render(<RouterProvider router={router} />)
  return router
}

async function ask(text: string) {
  const user = userEvent.setup()
  await user.type(screen.getByRole('textbox', { name: 'Message' }), `${text}{Enter}`)
  return user
}

const answers = () => screen.queryAllByText('Halvex')

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
  // The page runs as a web deployment here; its human check passed earlier in this browser session.
  sessionStorage.setItem('halvex_human_verified', '1')
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('ChatPage', () => {
  it.each([
    ['after more than 10 s while the window is elsewhere', 10_001, false, true],
    ['after 10 s while the window is elsewhere', 10_000, false, false],
    ['after a minute while the window has the focus', 60_000, true, false],
  ])('raises "Answer ready" for an answer finished %s: %s', async (_case, elapsedMs, focused, announced) => {
    const shown: { title: string; options: NotificationOptions }[] = []
    vi.stubGlobal(
      'Notification',
      class {
        static permission = 'granted'
        constructor(title: string, options: NotificationOptions) {
          shown.push({ title, options })
        }
      },
    )
    const backend = chatBackend()
    let now = performance.now()
    vi.spyOn(performance, 'now').mockImplementation(() => now)
    renderChat('/')
    await ask('How many orders?')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    now += elapsedMs
    vi.spyOn(document, 'hasFocus').mockReturnValue(focused)
    act(() => {
      backend.stream(0).send({ type: 'token', content: 'We had **42** orders.\n\n| a |' })
      backend.stream(0).send({ type: 'complete', conversationId: 'c-new' })
      backend.stream(0).close()
    })
    expect(await screen.findByText('42')).toBeInTheDocument()
    expect(shown).toEqual(announced ? [{ title: 'Answer ready', options: { body: 'We had 42 orders.' } }] : [])
  })

  it('streams an answer and moves a new chat to its conversation, replacing the entry', async () => {
    const backend = chatBackend()
    const router = renderChat('/')
    await ask('How many orders?')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    expect(backend.chatBodies[0]).toMatchObject({ message: 'How many orders?', source: 'halvex-agent', workspaceId: 'all', mode: 'agent', conversationId: null })

    const stream = backend.stream(0)
    act(() => {
      stream.send({ type: 'plan.created', tools: ['sql', 'crm'], maxIterations: 4 })
      stream.send({ type: 'tool_start', tool: 'sql' })
    })
    expect(await screen.findByText('2 capabilities available · up to 4 steps')).toBeInTheDocument()
    expect(screen.getByText(/^Working: sql · \d+s$/)).toBeInTheDocument()

    act(() => {
      stream.send({ type: 'token', content: '<think>count rows</think>We had **42** orders' })
      stream.send({ type: 'complete', conversationId: 'c-new', usage: { totalTokens: 1234 }, elapsedMs: 2500, sources: ['Shop'] })
      stream.close()
    })
    await waitFor(() => expect(router.state.location.pathname).toBe('/c/c-new'))
    expect(router.state.historyAction).toBe('REPLACE')
    expect((await screen.findByText('42')).tagName).toBe('STRONG')
    expect(screen.queryByText(/count rows/)).not.toBeInTheDocument()
    expect(screen.getByTitle('Tokens used in this session')).toHaveTextContent('1,234 tokens')
    expect(screen.getByText('1,234 tokens · 2.5s')).toBeInTheDocument()
    expect(within(screen.getByRole('list', { name: 'Sources' })).getByText('Shop')).toBeInTheDocument()
    expect(screen.queryByRole('status')).not.toBeInTheDocument()
    expect(backend.messageLoads()).toBe(0)
  })

  it('turns the streamed answer into its finished message in place, keeping the blocks on screen', async () => {
    const backend = chatBackend()
    renderChat('/')
    await ask('Sales?')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    const stream = backend.stream(0)
    act(() => stream.send({ type: 'token', content: 'Sales rose.\n\n| Region | Sales |\n|---|---|\n| North | 12 |\n\nMore' }))
    const streamedCell = await screen.findByRole('cell', { name: 'North' })
    act(() => {
      stream.send({ type: 'token', content: ' to come.' })
      stream.send({ type: 'complete', conversationId: '' })
      stream.close()
    })
    await screen.findByRole('button', { name: 'Copy' })
    expect(screen.getByRole('cell', { name: 'North' })).toBe(streamedCell)
    expect(screen.getByText('More to come.')).toBeInTheDocument()
    expect(answers()).toHaveLength(1)
  })

  it.each([
    ['before any text', [], 'Stopped.', true],
    ['after some text', ['Partial answer'], 'Partial answer', false],
  ])('keeps the right answer when stopped %s', async (_case, pieces, shown, isError) => {
    const backend = chatBackend()
    renderChat('/')
    const user = await ask('Long question')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    act(() => pieces.forEach((content) => backend.stream(0).send({ type: 'token', content })))
    if (pieces.length > 0) await screen.findByText(pieces[0])
    await user.click(screen.getByRole('button', { name: 'Stop' }))
    const answer = await screen.findByText(shown)
    expect(answer.closest('.text-destructive') !== null).toBe(isError)
    expect(await screen.findByRole('button', { name: 'Send' })).toBeInTheDocument()
  })

  it.each([
    ['AI_CREDITS_EXHAUSTED', 'Your AI credits are exhausted.'],
    ['NETWORK', 'The desktop app cannot reach the Halvex API.'],
  ])('explains the %s error', async (code, hint) => {
    const backend = chatBackend()
    renderChat('/')
    await ask('Hi')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    act(() => backend.stream(0).send({ type: 'error', error: 'Request refused', code }))
    expect(await screen.findByText('Request refused')).toBeInTheDocument()
    expect(screen.getByText(new RegExp(hint))).toBeInTheDocument()
    if (code === 'AI_CREDITS_EXHAUSTED') {
      expect(screen.getByRole('link', { name: 'Upgrade your plan' })).toHaveAttribute('href', `${PORTAL_URL}/account`)
    }
  })

  it('regenerates only the last answer without a new user message', async () => {
    const backend = chatBackend({ 'c-1': [{ query: 'Top customer?', answer: 'Acme', usage: { totalTokens: 10 } }] })
    renderChat('/c/c-1')
    const user = userEvent.setup()
    await user.click(await screen.findByRole('button', { name: 'Regenerate' }))
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    expect(backend.chatBodies[0]).toMatchObject({ message: 'Top customer?', conversationId: 'c-1', regenerate: true })
    act(() => {
      backend.stream(0).send({ type: 'token', content: 'Globex' })
      backend.stream(0).send({ type: 'done', conversationId: 'c-1' })
    })
    await screen.findByText('Globex')
    expect(screen.queryByText('Acme')).not.toBeInTheDocument()
    expect(screen.getAllByText('You')).toHaveLength(1)
    expect(answers()).toHaveLength(1)
  })

  it('opens a conversation with a handed-over question, sends it once and drops the query', async () => {
    const backend = chatBackend({ 'c-1': [{ query: 'Earlier', answer: 'Before' }] })
    const router = renderChat('/c/c-1?q=%20Why%20did%20sales%20drop%3F%20')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    expect(backend.chatBodies[0]).toMatchObject({ message: 'Why did sales drop?', conversationId: 'c-1' })
    await waitFor(() => expect(router.state.location.search).toBe(''))
    expect(router.state.location.pathname).toBe('/c/c-1')
    expect(await screen.findByText('Before')).toBeInTheDocument()
    expect(screen.getByText('Why did sales drop?')).toBeInTheDocument()

    act(() => backend.stream(0).close())
    await screen.findByText("I couldn't produce a complete response. Please try again.")
    await act(() => router.navigate('/c/c-1?q=Again'))
    expect(backend.requestCount()).toBe(1)
  })

  it('says so when a conversation no longer exists and goes back to a new chat', async () => {
    chatBackend()
    const router = renderChat('/c/missing')
    expect(await screen.findByRole('alert')).toHaveTextContent('This conversation no longer exists')
    expect(router.state.location.pathname).toBe('/')
    expect(router.state.historyAction).toBe('REPLACE')
    await userEvent.setup().click(screen.getByRole('button', { name: 'Dismiss' }))
    expect(screen.queryByRole('alert')).not.toBeInTheDocument()
  })

  it('keeps a stopped answer in the conversation the server named and tells the server', async () => {
    const backend = chatBackend()
    renderChat('/')
    await ask('How many orders?')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    act(() => {
      backend.stream(0).send({ type: 'conversation.started', conversationId: 'c-new' })
      backend.stream(0).send({ type: 'token', content: 'So far 4' })
    })
    // The address names the conversation at once, so that a reload returns to it.
    await waitFor(() => expect(window.location.hash).toBe('#/c/c-new'))
    expect(await screen.findByText('So far 4')).toBeInTheDocument()
    await userEvent.setup().keyboard('{Escape}')
    expect(await screen.findByText('Stopped')).toBeInTheDocument()
    expect(screen.getByText('So far 4')).toBeInTheDocument()
    await waitFor(() => expect(backend.stopped).toEqual(['c-new']))
    expect(backend.messageLoads()).toBe(0)
    expect(screen.getByRole('textbox', { name: 'Message' })).toHaveFocus()
  })

  it.each([
    ['interrupted', 'Interrupted'],
    ['streaming', 'Interrupted'],
    ['stopped', 'Stopped'],
  ])('shows a stored %s answer with its mark and Regenerate', async (status, mark) => {
    chatBackend({ 'c-1': [{ query: 'Top customer?', answer: 'Acme so', status }] })
    renderChat('/c/c-1')
    expect(await screen.findByText(mark)).toBeInTheDocument()
    expect(screen.getByText('Acme so')).toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Regenerate' })).toBeInTheDocument()
  })

  it('starts over on New Chat without the previous token count', async () => {
    chatBackend({ 'c-1': [{ query: 'Q', answer: 'A', usage: '{"totalTokens":77}' }] })
    const router = renderChat('/c/c-1')
    expect(await screen.findByTitle('Tokens used in this session')).toHaveTextContent('77 tokens')
    await userEvent.setup().click(screen.getByRole('button', { name: 'New Chat' }))
    await waitFor(() => expect(router.state.location.pathname).toBe('/'))
    expect(screen.queryByTitle('Tokens used in this session')).not.toBeInTheDocument()
    expect(screen.getByText('How can I help you today?')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Regenerate' })).not.toBeInTheDocument()
  })
})
