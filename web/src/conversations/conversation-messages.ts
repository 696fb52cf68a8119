import type { AnswerStatus, ChatMessage, SourceReference, TokenUsage } from './chat-message'
import { asText, finiteNumber, isRecord, recordOrJson } from './json-fields'

/** Source references as chips need them: a text is a name, an object keeps its `name` and `url`. */
export function normaliseSources(sources: unknown): SourceReference[] {
  if (!Array.isArray(sources)) return []
  return sources.flatMap((source): SourceReference[] => {
    if (typeof source === 'string') return [{ name: source }]
    if (!isRecord(source)) return []
    const url = asText(source.url)
    return [{ name: asText(source.name) ?? '', ...(url !== undefined ? { url } : {}) }]
  })
}

const UNFINISHED_STATUSES: readonly string[] = ['stopped', 'interrupted', 'streaming'] satisfies AnswerStatus[]

/** The stored status of an answer that did not finish; none for a finished one. */
function unfinishedStatus(status: unknown): AnswerStatus | undefined {
  return typeof status === 'string' && UNFINISHED_STATUSES.includes(status) ? (status as AnswerStatus) : undefined
}

function assistantMessage(exchange: Record<string, unknown>, answer: string, status: AnswerStatus | undefined): ChatMessage {
  const usage = recordOrJson(exchange.usage) as TokenUsage | null
  const richResponse = recordOrJson(exchange.richResponse)
  const interaction = richResponse && isRecord(richResponse.interaction) ? richResponse.interaction : null
  return {
    role: 'assistant',
    content: answer,
    sources: normaliseSources(exchange.sources),
    usage,
    richResponse,
    interaction,
    elapsedMs: finiteNumber(usage?.elapsedMs) ?? null,
    ...(status ? { status } : {}),
  }
}

/** Stored exchanges (a question and an answer each) as the messages the chat shows, in order. */
export function exchangesToMessages(exchanges: unknown): ChatMessage[] {
  if (!Array.isArray(exchanges)) return []
  return exchanges.flatMap((exchange): ChatMessage[] => {
    if (!isRecord(exchange)) return []
    const messages: ChatMessage[] = []
    const query = asText(exchange.query)
    if (query) messages.push({ role: 'user', content: query })
    const answer = asText(exchange.answer)
    // An unfinished answer is shown with its mark even when no text had arrived.
    const status = unfinishedStatus(exchange.status)
    if (answer || status) messages.push(assistantMessage(exchange, answer ?? '', status))
    return messages
  })
}
