import type { AgentInteraction, ChatMessage } from './chat-message'
import { asText, isRecord } from './json-fields'

/** A question of the agent waiting for the user's answer. */
export interface PendingInteraction {
  kind: 'integration_setup' | 'approval' | 'text' | 'choice'
  question: string
  /** At most 8 answers to pick from; empty when the user answers in their own words. */
  options: string[]
  /** The integration to set up, for "integration_setup". */
  integration?: unknown
}

const NAMED_KINDS = new Set(['integration_setup', 'approval', 'text'])
const MAX_OPTIONS = 8

function optionText(option: unknown): string {
  return asText(option) ?? JSON.stringify(option)
}

/** The question as the chat keeps it, from an "interaction.required" event or a completion. */
export function toPendingInteraction(raw: AgentInteraction): PendingInteraction {
  const kind = typeof raw.kind === 'string' && NAMED_KINDS.has(raw.kind) ? raw.kind : 'choice'
  return {
    kind: kind as PendingInteraction['kind'],
    question: asText(raw.question) || 'What would you like me to do next?',
    options: Array.isArray(raw.options) ? raw.options.slice(0, MAX_OPTIONS).map(optionText) : [],
    integration: raw.integration,
  }
}

/** The question of the last assistant message that asked one, if any. */
export function lastInteraction(messages: readonly ChatMessage[]): PendingInteraction | null {
  const asking = messages.findLast((message) => message.role === 'assistant' && isRecord(message.interaction))
  return asking?.interaction ? toPendingInteraction(asking.interaction) : null
}
