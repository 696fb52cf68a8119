import type { ConversationSummary } from './conversation-summary'

const MINUTE = 60
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR
const WEEK = 7 * DAY

/**
 * How long ago a conversation was last active: "Just now", minutes, hours or days ago, and the
 * locale's short date after a week; empty text when its times are unknown.
 */
export function formatConversationTime(
  conversation: Pick<ConversationSummary, 'updated_at' | 'created_at'>,
  now: number = Date.now(),
): string {
  const value = conversation.updated_at || conversation.created_at
  if (!value) return ''
  const milliseconds = value > 1_000_000_000_000 ? value : value * 1000
  const ageSeconds = (now - milliseconds) / 1000
  if (ageSeconds < MINUTE) return 'Just now'
  if (ageSeconds < HOUR) return `${Math.floor(ageSeconds / MINUTE)}m ago`
  if (ageSeconds < DAY) return `${Math.floor(ageSeconds / HOUR)}h ago`
  if (ageSeconds < WEEK) return `${Math.floor(ageSeconds / DAY)}d ago`
  return new Date(milliseconds).toLocaleDateString(undefined, { dateStyle: 'short' })
}

/** Newest first by `updated_at` (missing counts as 0); equal times keep the listed order. */
export function sortNewestFirst(conversations: readonly ConversationSummary[]): ConversationSummary[] {
  return [...conversations].sort((a, b) => (b.updated_at || 0) - (a.updated_at || 0))
}
