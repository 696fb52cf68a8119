import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { jsonResponse } from '../test/page-fetch'
import { ChatPage } from './ChatPage'
import type { Decision } from './decision-types'
import { deferred } from '../shell/testing/fake-backend'
import { chatBackend } from './testing/chat-backend'
import { VERIFY_FIRST_TEXT } from './verification-texts'

const confirmation: Decision = {
  question: 'This would change or remove data in your workspace. Should I go ahead?',
  options: [
    { id: 'confirm:proceed', label: 'Yes, go ahead' },
    { id: 'confirm:cancel', label: 'Cancel' },
  ],
}

/** A decision service that answers each evaluation from `answers` in turn (the last repeats); null answers 501. */
function decisionService(...answers: (Record<string, unknown> | null)[]) {
  const bodies: Record<string, unknown>[] = []
  const rest = (path: string, init?: RequestInit) => {
    if (path === '/conversation/evaluate') {
      bodies.push(JSON.parse(String(init?.body)))
      const answer = answers.length > 1 ? answers.shift()! : answers[0]
      return answer ? jsonResponse(answer) : jsonResponse({ error: 'Not available' }, 501)
    }
    if (path.startsWith('/conversation/state/')) return jsonResponse({ state: null })
    return undefined
  }
  return { bodies, rest }
}

function renderChat(path = '/') {
  const router = createMemoryRouter(
    ['/', '/c/:id'].map((routePath) => ({ path: routePath, element: <ChatPage /> })),
    { initialEntries: [path] },
  )
  render(<RouterProvider router={router} />)
  return router
}

/** Waits for the text to appear; rendering a whole page can take a while on a busy machine. */
const find = (text: string) => screen.findByText(text, {}, { timeout: 4000 })

function type(text: string) {
  const box = screen.getByLabelText('Message')
  fireEvent.change(box, { target: { value: text } })
  fireEvent.keyDown(box, { key: 'Enter' })
}

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
  localStorage.clear()
  sessionStorage.setItem('halvex_human_verified', '1')
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('ChatPage decisions', () => {
  it('asks before a data-changing request in agent mode and cancels without running it', async () => {
    const service = decisionService({ state: { unresolved_questions: [{}], approval_state: 'pending' }, decision: confirmation }, {
      state: { unresolved_questions: [], approval_state: 'denied' },
    })
    const backend = chatBackend({}, service.rest)
    renderChat('/')
    type('delete my sales data')
    fireEvent.click(await find('Cancel'))
    expect(await find('Cancelled — nothing was saved or changed.')).toBeInTheDocument()
    expect(service.bodies.map((body) => [body.message, body.option])).toEqual([
      ['delete my sales data', undefined],
      ['', 'confirm:cancel'],
    ])
    expect(service.bodies[1].state).toEqual({ unresolved_questions: [{}], approval_state: 'pending' })
    expect(backend.requestCount()).toBe(0)
    expect(localStorage.getItem('halvex:conversation:draft')).toContain('"denied"')
  })

  it('runs an approved request with the message the service gives', async () => {
    const service = decisionService({ state: {}, decision: confirmation }, {
      state: { approval_state: 'approved' },
      execution_request: { message: 'Approve: delete my sales data', files_required: [], contexts: [] },
    })
    const backend = chatBackend({}, service.rest)
    renderChat('/')
    type('delete my sales data')
    fireEvent.click(await find('Yes, go ahead'))
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    expect(backend.chatBodies[0].message).toBe('Approve: delete my sales data')
    expect(await screen.findAllByText('Yes, go ahead', {}, { timeout: 4000 })).toHaveLength(1)
  })

  it.each([
    ['a plain question in agent mode', 'How many orders did we have last month?', 'agent'],
    ['an action verb in chat mode', 'delete my sales data', 'chat'],
  ])('sends %s without the gate', async (_case, text, mode) => {
    const service = decisionService(null)
    const backend = chatBackend({}, service.rest)
    renderChat('/')
    if (mode === 'chat') fireEvent.click(screen.getByText('Chat'))
    type(text)
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    expect(service.bodies).toHaveLength(0)
  })

  it('brings the open decision back after a reload and says so when the service is down while answering', async () => {
    const service = decisionService(null)
    const backend = chatBackend({}, service.rest)
    localStorage.setItem('halvex:conversation:draft', JSON.stringify({ state: null, decision: confirmation, savedAt: 1 }))
    renderChat('/')
    // The open decision of the chat without id is back after a reload.
    fireEvent.click(await find('Yes, go ahead'))
    expect(await find('The decision service is unavailable right now. Please try again.')).toBeInTheDocument()
    expect(backend.requestCount()).toBe(0)
  })

  it('stages an attached CSV when the decision service is down, keeping its message as the message of the exchange', async () => {
    const service = decisionService(null)
    const backend = chatBackend({}, service.rest)
    renderChat('/')
    fireEvent.change(screen.getByTestId('attach-input'), { target: { files: [new File(['region,amount\nNorth,3\n'], 'sales.csv', { type: 'text/csv' })] } })
    await find('sales.csv')
    type('What stands out?')
    expect(await find('Add this file to your workspace')).toBeInTheDocument()
    expect(screen.getByText('What stands out?')).toBeInTheDocument()
    expect(screen.queryByText('Then: “What stands out?”')).toBeNull()
    expect(service.bodies).toHaveLength(1)
    expect(backend.requestCount()).toBe(0)
    expect(screen.queryByLabelText('Attachments')).not.toBeInTheDocument()
  })

  it('shows the agent approval question and answers it with the option text, past the gate', async () => {
    const service = decisionService(null)
    const backend = chatBackend({}, service.rest)
    renderChat('/')
    type('How many orders?')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    act(() => {
      backend.stream(0).send({ type: 'token', content: 'I need your approval first.' })
      backend.stream(0).send({
        type: 'complete',
        conversationId: 'c-9',
        interaction: { kind: 'approval', question: 'Do you approve?', options: ['Approve: delete rows', 'Cancel'] },
      })
      backend.stream(0).close()
    })
    expect(await find('Confirmation needed')).toBeInTheDocument()
    fireEvent.click(screen.getByText('Approve: delete rows'))
    await waitFor(() => expect(backend.requestCount()).toBe(2))
    expect(backend.chatBodies[1]).toMatchObject({ message: 'Approve: delete rows', conversationId: 'c-9' })
    expect(service.bodies).toHaveLength(0)
  })

  it.each([
    ['a decision without options that takes free text', { state: {}, decision: { question: 'Q?', allowFreeText: true } }, 'Q?'],
    ['a decision whose options are no list', { decision: { question: 'Q?', options: 'yes' } }, null],
    ['a decision whose options are all malformed', { decision: { question: 'Q?', options: [null, { id: 1, label: 'A' }, { id: 'b' }] } }, null],
    ['a decision with one good option among bad ones', { decision: { question: 'Pick one?', options: [{ id: 'a', label: 'Option A' }, 5] } }, 'Pick one?'],
    ['a decision without a question', { decision: { options: [{ id: 'a', label: 'Option A' }] } }, null],
    ['a decision that is text', { decision: 'Q?' }, null],
    ['a state that is a list', { state: [1], decision: null }, null],
    ['open questions that are no list', { state: { unresolved_questions: 'x', approval_state: 7 } }, null],
    ['a draft that is no object', [1, 2], null],
  ])('opens the chat with a stored draft holding %s, showing only a decision that can be answered', async (_case, draft, question) => {
    const service = decisionService(null)
    chatBackend({}, service.rest)
    localStorage.setItem('halvex:conversation:draft', JSON.stringify(draft))
    renderChat('/')
    expect(await screen.findByLabelText('Message')).toBeInTheDocument()
    if (question === null) {
      expect(screen.queryByRole('group', { name: 'Needs your decision' })).toBeNull()
    } else {
      const card = await screen.findByRole('group', { name: 'Needs your decision' })
      expect(card).toHaveTextContent(question)
    }
    expect(screen.queryByText(/Unexpected Application Error/)).toBeNull()
  })

  it("never shows another conversation's open decision after moving back to a conversation started here", async () => {
    const rest = (path: string) => {
      if (path === '/conversation/state/c-2') return jsonResponse({ state: { unresolved_questions: [{}] } })
      if (path.startsWith('/conversation/state/')) return jsonResponse({ state: null })
      return undefined
    }
    const backend = chatBackend({ 'c-1': [], 'c-2': [] }, rest)
    localStorage.setItem('halvex:conversation:c-2', JSON.stringify({ state: { unresolved_questions: [{}] }, decision: confirmation }))
    const router = renderChat('/')
    type('How many orders?')
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    act(() => {
      backend.stream(0).send({ type: 'token', content: 'There were 12 orders.' })
      backend.stream(0).send({ type: 'complete', conversationId: 'c-1' })
      backend.stream(0).close()
    })
    await waitFor(() => expect(router.state.location.pathname).toBe('/c/c-1'))
    await act(() => router.navigate('/c/c-2'))
    expect(await find(confirmation.question)).toBeInTheDocument()
    await act(() => router.navigate('/c/c-1'))
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Needs your decision' })).toBeNull())
  })

  it('marks a file read for this answer only as temporary, though its rows travel in the context', async () => {
    const usage: Decision = {
      question: 'How should I use this file?',
      options: [
        { id: 'usage:conversation', label: 'This answer only' },
        { id: 'usage:organisational', label: 'Analytics' },
      ],
    }
    const service = decisionService({ state: {}, decision: usage }, {
      state: { selected_options: { usage: 'conversation' } },
      execution_request: { message: 'Total for Marketing', files_required: ['costs.csv'], contexts: ['conversation'] },
    })
    const backend = chatBackend({}, service.rest)
    renderChat('/')
    fireEvent.change(screen.getByTestId('attach-input'), { target: { files: [new File(['team,amount\nMarketing,3\n'], 'costs.csv', { type: 'text/csv' })] } })
    await find('costs.csv')
    type('Total for Marketing')
    fireEvent.click(await find('This answer only'))
    await waitFor(() => expect(backend.requestCount()).toBe(1))
    expect(backend.chatBodies[0]).toMatchObject({ message: 'Total for Marketing', temporary: true })
    expect(backend.chatBodies[0].files).toBeUndefined()
    expect(String(backend.chatBodies[0].context)).toContain('costs.csv')
  })

  it('drops an evaluation that answers after New Chat: neither its message nor its card reach the new chat', async () => {
    const answer = deferred<Response>()
    const bodies: unknown[] = []
    chatBackend({}, (path, init) => {
      if (path !== '/conversation/evaluate') return path.startsWith('/conversation/state/') ? jsonResponse({ state: null }) : undefined
      bodies.push(JSON.parse(String(init?.body)))
      return answer.promise
    })
    renderChat('/')
    type('delete my sales data')
    await waitFor(() => expect(bodies).toHaveLength(1))
    fireEvent.click(screen.getByRole('button', { name: 'New Chat' }))
    answer.resolve(jsonResponse({ state: { approval_state: 'pending' }, decision: confirmation }))
    // The composer is free again at once, and the late answer changes nothing.
    await waitFor(() => expect(screen.getByLabelText('Message')).toHaveValue(''))
    type('How many orders?')
    await waitFor(() => expect(screen.getAllByText('How many orders?').length).toBeGreaterThan(0))
    expect(screen.queryByText('delete my sales data')).toBeNull()
    expect(screen.queryByRole('group', { name: 'Needs your decision' })).toBeNull()
    expect(localStorage.getItem('halvex:conversation:draft') ?? '').not.toContain('pending')
  })

  it('keeps the text and files added to the composer while a message was being evaluated', async () => {
    const answer = deferred<Response>()
    let evaluations = 0
    chatBackend({}, (path) => {
      if (path !== '/conversation/evaluate') return path.startsWith('/conversation/state/') ? jsonResponse({ state: null }) : undefined
      evaluations += 1
      return answer.promise
    })
    renderChat('/')
    type('delete my sales data')
    await waitFor(() => expect(evaluations).toBe(1))
    fireEvent.change(screen.getByTestId('attach-input'), { target: { files: [new File(['a,b\n1,2\n'], 'later.csv', { type: 'text/csv' })] } })
    fireEvent.change(screen.getByLabelText('Message'), { target: { value: 'and then this' } })
    answer.resolve(jsonResponse({ state: {}, decision: confirmation }))
    expect(await find('Yes, go ahead')).toBeInTheDocument()
    expect(screen.getByLabelText('Message')).toHaveValue('and then this')
    expect(within(screen.getByRole('list', { name: 'Attachments' })).getByText('later.csv')).toBeInTheDocument()
  })

  it('does not answer a restored decision before the human check, and says why', async () => {
    sessionStorage.clear()
    const service = decisionService({ state: { approval_state: 'approved' }, execution_request: { message: 'Approve: delete' } })
    const backend = chatBackend({}, service.rest)
    localStorage.setItem('halvex:conversation:draft', JSON.stringify({ state: {}, decision: confirmation }))
    renderChat('/')
    fireEvent.click(await find('Yes, go ahead'))
    expect(await find(VERIFY_FIRST_TEXT)).toBeInTheDocument()
    expect(service.bodies).toHaveLength(0)
    expect(backend.requestCount()).toBe(0)
  })

  it('says why a starter suggestion does nothing before the human check', async () => {
    sessionStorage.clear()
    const backend = chatBackend()
    renderChat('/')
    const welcome = await screen.findByText(/How can I help you today\?|What should we look at/)
    fireEvent.click(within(welcome.parentElement!).getAllByRole('button')[0])
    expect(await find(VERIFY_FIRST_TEXT)).toBeInTheDocument()
    expect(backend.requestCount()).toBe(0)
  })

  it('asks a web visitor to verify before the first message', async () => {
    sessionStorage.clear()
    const backend = chatBackend()
    renderChat('/')
    expect(await screen.findByText("Verify you're human")).toBeInTheDocument()
    type('How many orders?')
    expect(screen.getByLabelText('Send')).toBeDisabled()
    expect(backend.requestCount()).toBe(0)
  })
})
