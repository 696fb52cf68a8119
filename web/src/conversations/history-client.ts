import { API_URL, getAuthHeader } from '../core/api'
import { hostFetch } from '../core/host-fetch'
import { getCurrentUserId } from '../core/identity'
import { DATABASE_ID } from '../core/settings'
import type { ChatMessage } from './chat-message'
import { conversationDocumentQuery } from './conversation-document-query'
import { exchangesToMessages } from './conversation-messages'
import { filterByTitle, mergeConversationLists, normaliseConversation, type ConversationSummary } from './conversation-summary'
import { decodeJsonBody, isRecord } from './json-fields'

/** Below this many entries the REST list is complete; at it, the document store fills it up. */
const FULL_LIST_LENGTH = 50

/** Sends one history request with the JSON content type and the auth header; never retried. */
async function historyRequest(path: string, init: RequestInit = {}): Promise<Response> {
  const authHeader = await getAuthHeader()
  return hostFetch(API_URL + path, {
    ...init,
    headers: { 'Content-Type': 'application/json', ...authHeader },
    credentials: 'include',
  })
}

/** A history request that the server refused; `status` tells a missing conversation (404) apart. */
export class HistoryRequestError extends Error {
  readonly status: number
  constructor(failure: string, status: number) {
    super(`${failure} (${status})`)
    this.name = 'HistoryRequestError'
    this.status = status
  }
}

function requireOk(response: Response, failure: string): void {
  if (!response.ok) throw new HistoryRequestError(failure, response.status)
}

function listMember(body: unknown, ...names: string[]): unknown {
  if (!isRecord(body)) return undefined
  for (const name of names) if (body[name] !== undefined && body[name] !== null) return body[name]
  return undefined
}

function summaries(list: unknown): ConversationSummary[] {
  return Array.isArray(list) ? list.map(normaliseConversation) : []
}

/** The user's conversation documents of the given sources; an empty list on any failure. */
export async function listConversationDocuments(filter?: string): Promise<ConversationSummary[]> {
  try {
    const userId = await getCurrentUserId()
    if (!userId) return []
    const path = `/databases/${encodeURIComponent(DATABASE_ID)}/collections/ai_conversations/documents?`
    const response = await historyRequest(path + conversationDocumentQuery(userId, filter))
    if (!response.ok) return []
    return summaries(listMember(await decodeJsonBody(response), 'documents'))
  } catch {
    return []
  }
}

/**
 * The user's conversations of the given sources (one, several joined by commas, or "all"). A full
 * first page is completed from the document store; ordering by time is the caller's business.
 * With a `search` text only conversations whose title or messages contain it: a server that
 * searches says so by echoing the text; with any other server the loaded titles are filtered here.
 */
export async function listConversations(filter: string, search = ''): Promise<ConversationSummary[]> {
  const text = search.trim()
  const query = `source=${encodeURIComponent(filter)}${text ? `&search=${encodeURIComponent(text)}` : ''}`
  const response = await historyRequest(`/ai/chat/conversations?${query}`)
  requireOk(response, 'Failed to load conversations')
  const body = await decodeJsonBody(response)
  const listed = summaries(listMember(body, 'data', 'conversations'))
  if (text) return isRecord(body) && body.search === text ? listed : filterByTitle(listed, text)
  if (listed.length < FULL_LIST_LENGTH) return listed
  const documents = await listConversationDocuments(filter)
  return documents.length === 0 ? listed : mergeConversationLists(listed, documents)
}

/**
 * Tells the server that the user stopped the conversation's running answer, so that it is kept
 * marked as stopped; servers without this request keep it all the same.
 */
export async function markConversationStopped(conversationId: string): Promise<void> {
  const response = await historyRequest(`/ai/chat/conversations/${encodeURIComponent(conversationId)}/stop`, { method: 'POST' })
  requireOk(response, 'Failed to mark the answer as stopped')
}

export async function loadConversationMessages(conversationId: string): Promise<ChatMessage[]> {
  const response = await historyRequest(`/ai/chat/messages?conversationId=${encodeURIComponent(conversationId)}`)
  requireOk(response, 'Failed to load messages')
  return exchangesToMessages(listMember(await decodeJsonBody(response), 'data', 'messages'))
}

export async function deleteConversation(conversationId: string): Promise<void> {
  const response = await historyRequest(`/ai/chat/conversations/${encodeURIComponent(conversationId)}`, {
    method: 'DELETE',
  })
  requireOk(response, 'Failed to delete conversation')
}

export async function renameConversation(conversationId: string, name: string): Promise<void> {
  const response = await historyRequest(`/ai/chat/conversations/${encodeURIComponent(conversationId)}/name`, {
    method: 'POST',
    body: JSON.stringify({ name }),
  })
  requireOk(response, 'Failed to rename conversation')
}
