import type { ChatMessage } from './chat-message'
import { usageTokens } from './chat-outcome'

/** A token count with the locale's digit grouping, such as "1,234 tokens". */
export function formatTokens(count: number): string {
  return `${count.toLocaleString()} tokens`
}

/** The line under an answer: its tokens and its time in seconds, when known. */
export function usageLine(message: Pick<ChatMessage, 'usage' | 'elapsedMs'>): string {
  const tokens = usageTokens(message.usage)
  const parts: string[] = []
  if (tokens > 0) parts.push(formatTokens(tokens))
  if (typeof message.elapsedMs === 'number' && Number.isFinite(message.elapsedMs)) {
    parts.push(`${(message.elapsedMs / 1000).toFixed(1)}s`)
  }
  return parts.join(' · ')
}
