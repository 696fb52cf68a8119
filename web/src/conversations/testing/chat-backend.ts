import { API_URL } from '../../core/settings'
import { fakeAppwrite } from '../../test/fake-appwrite'
import { jsonResponse, stubPageFetch, type PageFetchAnswer, type PageFetchCall } from '../../test/page-fetch'
import { scriptedStream, type ScriptedStream } from './scripted-stream'

/**
 * The servers behind the chat page for tests: a signed-in user of org-1, an empty settings
 * store, stored conversations from `conversations`, and one scripted event stream per chat
 * request, handed to the test as each request arrives. `rest` answers other REST paths first
 * (given the path below the API base); it gives nothing for paths it leaves to the defaults.
 */
export function chatBackend(
  conversations: Record<string, unknown[]> = {},
  rest: (path: string, init?: RequestInit) => ReturnType<PageFetchAnswer> | undefined = () => undefined,
) {
  const appwrite = fakeAppwrite({ $id: 'u-1', email: 'ann@example.com', name: 'Ann' }, { 'u-1': 'org-1' })
  const streams: ScriptedStream[] = []
  const chatBodies: Record<string, unknown>[] = []
  /** Conversations whose running answer the page reported as stopped. */
  const stopped: string[] = []
  const calls: PageFetchCall[] = stubPageFetch((url, init) => {
    const answer = appwrite.answer(url, init)
    if (answer) return answer
    const { pathname, searchParams } = new URL(url)
    const path = pathname.slice(new URL(API_URL).pathname.length)
    const extra = rest(path, init)
    if (extra) return extra
    if (path === '/ai/chat') {
      chatBodies.push(JSON.parse(String(init?.body)))
      const stream = scriptedStream(init?.signal)
      streams.push(stream)
      return stream.response()
    }
    if (path === '/ai/chat/messages') {
      const exchanges = conversations[searchParams.get('conversationId') ?? '']
      return exchanges ? jsonResponse({ data: exchanges }) : jsonResponse({ error: 'Conversation not found' }, 404)
    }
    const stop = /^\/ai\/chat\/conversations\/([^/]+)\/stop$/.exec(path)
    if (stop && init?.method === 'POST') {
      stopped.push(decodeURIComponent(stop[1]))
      return jsonResponse({ success: true, stopped: true })
    }
    if (path === '/settings') return jsonResponse({ documents: [] })
    return jsonResponse({ error: 'Not found' }, 404)
  })
  return {
    chatBodies,
    stopped,
    /** The stream of the n-th chat request (0-based). */
    stream: (index: number): ScriptedStream => streams[index],
    requestCount: () => streams.length,
    calls,
    messageLoads: () => calls.filter((call) => call.url.includes('/ai/chat/messages')).length,
  }
}
