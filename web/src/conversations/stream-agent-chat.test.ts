import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { API_URL } from '../core/settings'
import { fakeAppwrite } from '../test/fake-appwrite'
import { jsonResponse, stubPageFetch, type PageFetchCall } from '../test/page-fetch'
import type { AgentChatCallbacks, AgentChatRequest } from './agent-chat-types'
import { streamAgentChat } from './stream-agent-chat'
import { eventStreamResponse, scriptedStream } from './testing/scripted-stream'

const CHAT_URL = `${API_URL}/ai/chat`

/** A signed-in user of org-1 (user u-2 belongs to org-2); `answerChat` answers POST /ai/chat. */
function serve(answerChat: (init?: RequestInit) => Response | Promise<Response>): PageFetchCall[] {
  const appwrite = fakeAppwrite({ $id: 'u-1', email: 'ann@example.com', name: 'Ann' }, { 'u-1': 'org-1', 'u-2': 'org-2' })
  return stubPageFetch((url, init) => appwrite.answer(url, init) ?? (url === CHAT_URL ? answerChat(init) : jsonResponse({}, 404)))
}

function recorder() {
  const calls: unknown[][] = []
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args])
  const callbacks: AgentChatCallbacks = { onToken: record('token'), onComplete: record('complete'), onError: record('error') }
  return { calls, callbacks }
}

async function ask(request: Partial<AgentChatRequest>, answerChat: (init?: RequestInit) => Response | Promise<Response>) {
  const fetchCalls = serve(answerChat)
  const { calls, callbacks } = recorder()
  await streamAgentChat({ message: 'How many orders?', ...request }, callbacks)
  const chatCall = fetchCalls.find((call) => call.url === CHAT_URL)
  return { calls, chatCall }
}

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
})
afterEach(() => vi.unstubAllGlobals())

describe('streamAgentChat request', () => {
  it('posts the body members in order with the auth header and credentials', async () => {
    const { chatCall } = await ask({ mode: 'agent', source: 'halvex-agent', workspaceId: 'all' }, () => eventStreamResponse())
    expect(chatCall?.init?.method).toBe('POST')
    expect(chatCall?.init?.credentials).toBe('include')
    expect(new Headers(chatCall?.init?.headers).get('X-Appwrite-JWT')).toBe('jwt-1')
    expect(new Headers(chatCall?.init?.headers).get('Content-Type')).toBe('application/json')
    expect(Object.entries(JSON.parse(String(chatCall?.init?.body)))).toEqual([
      ['user_id', 'u-1'],
      ['message', 'How many orders?'],
      ['context', ''],
      ['temporary', false],
      ['conversationId', null],
      ['workspaceId', 'all'],
      ['source', 'halvex-agent'],
      ['organisationId', 'org-1'],
      ['mode', 'agent'],
    ])
  })

  it.each([
    ['another user', { userId: 'u-2' }, 'u-2', 'org-2'],
    ['an explicit empty organisation', { organisationId: '' }, 'u-1', ''],
    ['the signed-in user named explicitly', { userId: 'u-1' }, 'u-1', 'org-1'],
  ])('resolves the organisation for %s', async (_case, request, userId, organisationId) => {
    const { chatCall } = await ask(request, () => eventStreamResponse())
    const body = JSON.parse(String(chatCall?.init?.body))
    expect([body.user_id, body.organisationId]).toEqual([userId, organisationId])
  })

  it('sends attachments as base64 after the organisation and marks temporary data', async () => {
    const files = [new File(['a,b\n1,2'], 'orders.csv', { type: 'text/csv' }), new File([new Uint8Array([0xff, 0x00])], 'blob')]
    const { chatCall } = await ask({ files, temporary: true, conversationId: 'c-1' }, () => eventStreamResponse())
    const body = JSON.parse(String(chatCall?.init?.body))
    expect(Object.keys(body).slice(-3)).toEqual(['organisationId', 'files', 'mode'])
    expect(body).toMatchObject({ temporary: true, conversationId: 'c-1' })
    expect(body.files).toEqual([
      { name: 'orders.csv', mimeType: 'text/csv', base64: btoa('a,b\n1,2') },
      { name: 'blob', mimeType: 'application/octet-stream', base64: '/wA=' },
    ])
  })
})

describe('streamAgentChat answers', () => {
  it('streams tokens and makes up a completion when the stream ends without one', async () => {
    const { calls } = await ask({ conversationId: 'c-7' }, () =>
      eventStreamResponse('data: {"type":"token","content":"Forty"}\n', 'data: {"type":"token","content":" two"}\n'),
    )
    expect(calls).toEqual([['token', 'Forty'], ['token', ' two'], ['complete', { conversationId: 'c-7' }]])
  })

  it('reports an error event once and makes up no completion', async () => {
    const { calls } = await ask({}, () => eventStreamResponse('data: {"type":"error","error":"Model offline","code":"LLM"}\n'))
    expect(calls).toEqual([['error', 'Model offline', 'LLM']])
  })

  it('delivers a JSON answer taken from its data object as one token and a completion', async () => {
    const { calls } = await ask({}, () =>
      jsonResponse({ data: { answer: 'All good' }, conversation_id: 'c-3', usage: { totalTokens: 5 } }),
    )
    expect(calls).toEqual([
      ['token', 'All good'],
      ['complete', { conversationId: 'c-3', sources: undefined, usage: { totalTokens: 5 }, elapsedMs: null, richResponse: null, interaction: null }],
    ])
  })

  it.each([
    ['a body that is not JSON', () => new Response('<html>oops</html>', { status: 500 }), ['Request failed (500)', undefined]],
    ['an error member and a code', () => jsonResponse({ error: 'Out of credits', message: 'unused', code: 'AI_CREDITS_EXHAUSTED' }, 402), ['Out of credits', 'AI_CREDITS_EXHAUSTED']],
    ['only a message member', () => jsonResponse({ message: 'unused' }, 401), ['Request failed (401)', undefined]],
    ['no body at all', () => new Response(null, { status: 200 }), ['No response stream from the API', 'NO_STREAM']],
    ['a transport failure', () => Promise.reject(new TypeError('Failed to fetch')), ['Could not reach the Halvex API. The desktop build needs this origin allowed by the API CORS policy.', 'NETWORK']],
  ])('reports %s', async (_case, answer, [message, code]) => {
    const { calls } = await ask({}, answer)
    expect(calls).toEqual([['error', message, code]])
  })

  it('reports a broken stream with its message, after the text that arrived', async () => {
    const stream = scriptedStream()
    serve(() => stream.response())
    const { calls, callbacks } = recorder()
    stream.send({ type: 'token', content: 'Part' })
    await streamAgentChat(
      { message: 'Hi' },
      { ...callbacks, onToken: (text) => (calls.push(['token', text]), stream.fail(new Error('connection reset'))) },
    )
    expect(calls).toEqual([['token', 'Part'], ['error', 'connection reset', 'STREAM']])
  })

  it.each([
    ['before the request is answered', false],
    ['while the answer streams', true],
  ])('reports a stop %s as cancelled', async (_case, streaming) => {
    const controller = new AbortController()
    const { calls } = await ask({ signal: controller.signal }, (init) => {
      if (!streaming) {
        controller.abort()
        return Promise.reject(new DOMException('The operation was aborted.', 'AbortError'))
      }
      const stream = scriptedStream(init?.signal)
      stream.send({ type: 'token', content: 'Par' })
      queueMicrotask(() => controller.abort())
      return stream.response()
    })
    expect(calls.at(-1)).toEqual(['error', 'Request cancelled', 'ABORTED'])
  })

  it('sends nothing when an attachment cannot be read', async () => {
    const unreadable = new File(['x'], 'broken.pdf')
    vi.spyOn(FileReader.prototype, 'readAsDataURL').mockImplementation(function (this: FileReader) {
      queueMicrotask(() => this.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>))
    })
    const { calls, chatCall } = await ask({ files: [unreadable] }, () => eventStreamResponse())
    vi.restoreAllMocks()
    expect(chatCall).toBeUndefined()
    expect(calls).toEqual([['error', 'Could not read broken.pdf', 'ATTACHMENT']])
  })
})
