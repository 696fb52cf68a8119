import type { AgentInteraction, RichResponse, TokenUsage } from './chat-message'
import { finiteNumber, firstText, isRecord, type Fields } from './json-fields'
import type { AgentCompletion } from './agent-chat-types'

/** The server's `conversationId`, else its `conversation_id`, else the request's, else empty text. */
export function completionConversationId(body: Fields, requestConversationId?: string): string {
  return firstText(body.conversationId, body.conversation_id, requestConversationId) ?? ''
}

function recordOrNull<T>(value: unknown): T | null {
  return isRecord(value) ? (value as T) : null
}

/** The members every completion carries, taken from a "complete" event or a JSON answer. */
export function completionOf(body: Fields, requestConversationId?: string): AgentCompletion {
  return {
    conversationId: completionConversationId(body, requestConversationId),
    sources: body.sources,
    usage: recordOrNull<TokenUsage>(body.usage),
    elapsedMs: finiteNumber(body.elapsedMs) ?? null,
    richResponse: recordOrNull<RichResponse>(body.richResponse),
    interaction: recordOrNull<AgentInteraction>(body.interaction),
  }
}

/** A completion of the stream, which also reports tool results and the agents involved. */
export function streamCompletionOf(body: Fields, requestConversationId?: string): AgentCompletion {
  return {
    ...completionOf(body, requestConversationId),
    toolResults: body.toolResults,
    agents: Array.isArray(body.agents) ? body.agents : [],
  }
}
