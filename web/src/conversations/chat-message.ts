import type { ImportedDataset } from '../data/imported-dataset'
import type { AnswerQuery } from './answer-query'

/** A source the agent used for an answer, shown as a chip under it. */
export interface SourceReference {
  name: string
  url?: string
}

/** Token accounting of one answer as the server reports it; `totalTokens` is what the chat adds up. */
export interface TokenUsage {
  totalTokens?: number
  elapsedMs?: number
  [member: string]: unknown
}

/**
 * A structured result of the agent (title, summary, components, …); rendered by the rich result panel.
 * `query` is what the figures were computed from, shown under the answer as "How this was computed".
 */
export type RichResponse = Record<string, unknown> & { query?: AnswerQuery }

/** A question of the agent for the user, as the server sends it. */
export type AgentInteraction = Record<string, unknown>

/**
 * How an answer that did not finish ended: "stopped" by the user, "interrupted" when the page went
 * away while it streamed, "streaming" while the server still writes it (shown as interrupted to any
 * page other than the one that asked).
 */
export type AnswerStatus = 'stopped' | 'interrupted' | 'streaming'

/** One message of a conversation as the chat shows it. */
export interface ChatMessage {
  role: 'user' | 'assistant'
  content: string
  sources?: SourceReference[]
  richResponse?: RichResponse | null
  interaction?: AgentInteraction | null
  usage?: TokenUsage | null
  elapsedMs?: number | null
  /** Set on error and stop notices created by the chat. */
  error?: boolean
  /** The dataset an import result message shows as a card. */
  datasetCard?: ImportedDataset
  /** Absent on answers that finished. */
  status?: AnswerStatus
  /** Added by the chat itself (decision and import exchanges): the agent's history does not hold it. */
  local?: boolean
}
