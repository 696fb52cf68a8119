import type { ConversationState, Decision } from './decision-types'
import { conversationStateOf, decisionOf } from './decision-values'
import { isRecord } from './json-fields'

const DRAFT_PREFIX = 'halvex:conversation:'
const NO_ID_DRAFT_KEY = 'halvex:conversation:draft'

export interface ConversationDraft {
  state: ConversationState | null
  decision: Decision | null
}

function draftKey(conversationId?: string | null): string {
  return conversationId ? DRAFT_PREFIX + conversationId : NO_ID_DRAFT_KEY
}

/** The state and open decision kept for a conversation (or for the chat without an id). */
export function loadConversationDraft(conversationId?: string | null): ConversationDraft {
  try {
    const text = localStorage.getItem(draftKey(conversationId))
    if (text === null) return { state: null, decision: null }
    const stored: unknown = JSON.parse(text)
    if (!isRecord(stored)) {
      console.warn('[conversation] dropped a stored draft that is not an object', stored)
      return { state: null, decision: null }
    }
    return { state: conversationStateOf(stored.state), decision: decisionOf(stored.decision) }
  } catch (error) {
    console.warn('[conversation] dropped a stored draft that cannot be read', error)
    return { state: null, decision: null }
  }
}

/** Keeps state and decision; with neither, the entry is removed instead. */
export function saveConversationDraft(conversationId: string | null | undefined, state: ConversationState | null, decision: Decision | null): void {
  try {
    const key = draftKey(conversationId)
    if (!state && !decision) localStorage.removeItem(key)
    else localStorage.setItem(key, JSON.stringify({ state, decision, savedAt: Date.now() }))
  } catch {
    // Storage unavailable or full: drafts are a convenience, the chat works without them.
  }
}

/** Removes the draft of the conversation; for a conversation with an id, the no-id draft too. */
export function clearConversationDraft(conversationId?: string | null): void {
  try {
    localStorage.removeItem(draftKey(conversationId))
    if (conversationId) localStorage.removeItem(NO_ID_DRAFT_KEY)
  } catch {
    // As above: nothing to report.
  }
}
