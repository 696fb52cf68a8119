import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { API_URL, DATABASE_ID } from '../core/settings'
import { fakeAppwrite, type FakeAccount } from '../test/fake-appwrite'
import { jsonResponse, stubPageFetch } from '../test/page-fetch'
import {
  deleteConversation,
  listConversationDocuments,
  listConversations,
  loadConversationMessages,
  renameConversation,
} from './history-client'

const ANN: FakeAccount = { $id: 'u-1', email: 'ann@example.com', name: 'Ann' }
const DOCUMENTS_PATH = `/api/databases/${DATABASE_ID}/collections/ai_conversations/documents`

type Answer = (url: URL, init?: RequestInit) => Response | undefined

/** The fake Appwrite server plus the REST answers of `answer`; answers the recorded REST calls. */
function serve(answer: Answer, account: FakeAccount | null = ANN) {
  const appwrite = fakeAppwrite(account)
  const calls = stubPageFetch((url, init) => appwrite.answer(url, init) ?? answer(new URL(url), init) ?? jsonResponse({}, 404))
  return () => calls.filter((call) => call.url.startsWith(API_URL))
}

const conversations = (count: number, prefix: string, name = prefix) =>
  Array.from({ length: count }, (_, index) => ({ id: `${prefix}${index}`, name: `${name}${index}`, updated_at: 100 }))

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
})
afterEach(() => vi.unstubAllGlobals())

describe('listConversations', () => {
  it.each([
    ['a server that searches', { search: 'orders' }, ['Sales', 'Orders last month']],
    ['a server that ignores the search', {}, ['Orders last month']],
  ])('searches by title and message text on %s, by title elsewhere', async (_case, echo, names) => {
    const restCalls = serve((url) =>
      url.pathname === '/api/ai/chat/conversations'
        ? jsonResponse({ data: [{ id: 'a', name: 'Sales' }, { id: 'b', name: 'Orders last month' }], ...echo })
        : undefined,
    )
    const list = await listConversations('chat', '  orders ')
    expect(list.map((entry) => entry.name)).toEqual(names)
    expect(restCalls().map((call) => call.url)).toEqual([`${API_URL}/ai/chat/conversations?source=chat&search=orders`])
  })

  it('returns a short list as it is, without asking the document store', async () => {
    const restCalls = serve((url) =>
      url.pathname === '/api/ai/chat/conversations' ? jsonResponse({ conversations: [...conversations(48, 'c'), { title: 'no id' }] }) : undefined,
    )
    const list = await listConversations('chat,halvex-agent')
    expect(list).toHaveLength(49)
    expect(list[48]).toMatchObject({ id: '', name: 'no id' })
    expect(restCalls().map((call) => call.url)).toEqual([`${API_URL}/ai/chat/conversations?source=chat%2Chalvex-agent`])
    expect(new Headers(restCalls()[0].init?.headers).get('X-Appwrite-JWT')).toBe('jwt-1')
  })

  it('fills a full list up from the document store', async () => {
    const shared = conversations(10, 'c', 'portal')
    const restCalls = serve((url) => {
      if (url.pathname === '/api/ai/chat/conversations') return jsonResponse({ data: conversations(50, 'c') })
      if (url.pathname === DOCUMENTS_PATH) {
        const documents = [...shared, ...conversations(50, 'd')].map(({ id, name }) => ({ $id: id, title: name }))
        return jsonResponse({ documents })
      }
      return undefined
    })
    const list = await listConversations('chat,halvex-agent')
    expect(list).toHaveLength(100)
    expect(list.slice(0, 12).map((item) => item.name)).toEqual([...shared.map((item) => item.name), 'c10', 'c11'])
    expect(list.slice(50).map((item) => item.id)).toEqual(conversations(50, 'd').map((item) => item.id))
    const documentUrl = new URL(restCalls()[1].url)
    expect(documentUrl.searchParams.getAll('queries[]').map((query) => JSON.parse(query))).toEqual([
      { method: 'equal', attribute: 'userId', values: ['u-1'] },
      { method: 'equal', attribute: 'source', values: ['chat', 'halvex-agent'] },
      { method: 'orderDesc', attribute: 'updatedAt' },
      { method: 'limit', values: [500] },
    ])
  })

  it('keeps the full list when the document store fails', async () => {
    serve((url) => {
      if (url.pathname === '/api/ai/chat/conversations') return jsonResponse({ data: conversations(50, 'c') })
      return jsonResponse({ error: 'no access' }, 403)
    })
    expect(await listConversations('all')).toHaveLength(50)
  })

  it('raises the status of a failed list and treats a body that is not JSON as empty', async () => {
    serve(() => new Response('oops', { status: 502 }))
    await expect(listConversations('chat')).rejects.toThrow('Failed to load conversations (502)')
    serve(() => new Response('<html>', { status: 200 }))
    expect(await listConversations('chat')).toEqual([])
  })
})

describe('listConversationDocuments', () => {
  it.each([
    ['one source', 'chat', [{ method: 'equal', attribute: 'source', values: ['chat'] }]],
    ['no filter for all', 'all', []],
    ['no filter for *', '*', []],
    ['trimmed pieces without empty ones', ' feed , ,data', [{ method: 'equal', attribute: 'source', values: ['feed', 'data'] }]],
  ])('asks with %s', async (_case, filter, sourceQueries) => {
    const restCalls = serve(() => jsonResponse({ documents: [{ $id: 'd1', $updatedAt: '2023-11-14T22:13:20Z', source: 'feed' }] }))
    expect(await listConversationDocuments(filter)).toEqual([{ id: 'd1', name: 'Untitled conversation', created_at: 0, updated_at: 1_700_000_000, source: 'feed' }])
    const queries = new URL(restCalls()[0].url).searchParams.getAll('queries[]').map((query) => JSON.parse(query))
    expect(queries.slice(1, -2)).toEqual(sourceQueries)
  })

  it('sends no request while signed out', async () => {
    const restCalls = serve(() => jsonResponse({ documents: [{ $id: 'x' }] }), null)
    expect(await listConversationDocuments('chat')).toEqual([])
    expect(restCalls()).toEqual([])
  })
})

describe('conversation operations', () => {
  it('loads messages of an encoded conversation id', async () => {
    const restCalls = serve(() => jsonResponse({ messages: [{ query: 'Hi', answer: 'Hello' }] }))
    expect(await loadConversationMessages('a/b c')).toEqual([
      { role: 'user', content: 'Hi' },
      { role: 'assistant', content: 'Hello', sources: [], usage: null, richResponse: null, interaction: null, elapsedMs: null },
    ])
    expect(restCalls()[0].url).toBe(`${API_URL}/ai/chat/messages?conversationId=a%2Fb%20c`)
  })

  it('renames and deletes with the conversation id in the path', async () => {
    const restCalls = serve(() => new Response(null, { status: 204 }))
    await renameConversation('c/1', 'Q3 review')
    await deleteConversation('c/1')
    expect(restCalls().map((call) => [call.init?.method, call.url, call.init?.body])).toEqual([
      ['POST', `${API_URL}/ai/chat/conversations/c%2F1/name`, '{"name":"Q3 review"}'],
      ['DELETE', `${API_URL}/ai/chat/conversations/c%2F1`, undefined],
    ])
  })

  it.each([
    ['loading messages', () => loadConversationMessages('c'), 'Failed to load messages (404)'],
    ['renaming', () => renameConversation('c', 'x'), 'Failed to rename conversation (404)'],
    ['deleting', () => deleteConversation('c'), 'Failed to delete conversation (404)'],
  ])('reports a failure of %s with its status', async (_case, operation, message) => {
    serve(() => jsonResponse({ error: 'gone' }, 404))
    await expect(operation()).rejects.toThrow(message)
  })

  it('passes a transport failure on unchanged', async () => {
    const appwrite = fakeAppwrite(ANN)
    stubPageFetch((url, init) => appwrite.answer(url, init) ?? Promise.reject(new TypeError('Failed to fetch')))
    await expect(loadConversationMessages('c')).rejects.toThrow(new TypeError('Failed to fetch'))
  })
})
