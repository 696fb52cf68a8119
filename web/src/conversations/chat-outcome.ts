import type { AgentCompletion } from './agent-chat-types'
import { INCOMPLETE_ANSWER_TEXT, STOPPED_TEXT } from './chat-constants'
import type { ChatMessage, TokenUsage } from './chat-message'
import { normaliseSources } from './conversation-messages'
import { stripReasoning } from './strip-reasoning'

const NETWORK_HINT =
  'The desktop app cannot reach the Halvex API. The API CORS allowlist must include the desktop origin, or API calls must be routed through the host HTTP layer.'

/** Tokens an answer used; 0 when the server did not say. */
export function usageTokens(usage: TokenUsage | null | undefined): number {
  const total = Number(usage?.totalTokens)
  return Number.isFinite(total) && total > 0 ? total : 0
}

/** The session total of a conversation's messages. */
export function conversationTokens(messages: readonly ChatMessage[]): number {
  return messages.reduce((sum, message) => sum + usageTokens(message.usage), 0)
}

/** The answer of a completed request, cleaned of reasoning. */
export function completedAnswer(completion: AgentCompletion, receivedText: string): ChatMessage {
  return {
    role: 'assistant',
    content: stripReasoning(receivedText).trim() || INCOMPLETE_ANSWER_TEXT,
    sources: normaliseSources(completion.sources),
    richResponse: completion.richResponse ?? null,
    interaction: completion.interaction ?? null,
    usage: completion.usage ?? null,
    elapsedMs: completion.elapsedMs ?? null,
    error: false,
  }
}

/** The answer of a request that ended without a completion. */
export function unfinishedAnswer(receivedText: string): ChatMessage {
  return { role: 'assistant', content: stripReasoning(receivedText) || INCOMPLETE_ANSWER_TEXT }
}

/**
 * The message for a failed or stopped request: text that arrived before a stop stays as the
 * answer; otherwise a notice with a hint for unreachable APIs and exhausted credits.
 */
export function failedAnswer(message: string, code: string | undefined, receivedText: string, accountUrl: string): ChatMessage {
  if (code === 'ABORTED') {
    const kept = receivedText.trim() === '' ? '' : stripReasoning(receivedText)
    if (kept !== '') return { role: 'assistant', content: kept, status: 'stopped' }
    return { role: 'assistant', content: STOPPED_TEXT, error: true, status: 'stopped' }
  }
  let content = `**Error:** ${message}`
  if (code === 'NETWORK') content += `\n\n${NETWORK_HINT}`
  if (code === 'AI_CREDITS_EXHAUSTED') {
    content += `\n\nYour AI credits are exhausted. [Upgrade your plan](${accountUrl}) to continue.`
  }
  return { role: 'assistant', content, error: true }
}
