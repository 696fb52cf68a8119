import { asText, firstText, isRecord, type Fields } from './json-fields'

/** One entry of a conversation list, whatever shape the server stored it in. */
export interface ConversationSummary {
  id: string
  name: string
  /** Whole seconds since the epoch; 0 when unknown. */
  created_at: number
  /** Whole seconds since the epoch; 0 when unknown. */
  updated_at: number
  /** Which client started it: "chat", "halvex-agent", "investigation", "feed", "data", "insights", … */
  source?: string
}

export const UNTITLED_CONVERSATION = 'Untitled conversation'

/** Values above this are milliseconds; anything else is seconds. */
const MILLISECONDS_THRESHOLD = 1_000_000_000_000

function numberToEpochSeconds(value: number): number {
  return value > MILLISECONDS_THRESHOLD ? Math.round(value / 1000) : value
}

/**
 * Seconds since the epoch from a number (seconds or milliseconds), a numeric text or a date text;
 * 0 for anything that is none of these.
 */
export function toEpochSeconds(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? numberToEpochSeconds(value) : 0
  if (typeof value !== 'string' || value.trim() === '') return 0
  const numeric = Number(value)
  if (Number.isFinite(numeric)) return numberToEpochSeconds(numeric)
  const milliseconds = Date.parse(value)
  return Number.isNaN(milliseconds) ? 0 : Math.round(milliseconds / 1000)
}

/** The first member of `names` that is present (neither missing, null nor empty text). */
function firstPresent(record: Fields, names: string[]): unknown {
  for (const name of names) {
    const value = record[name]
    if (value !== undefined && value !== null && value !== '') return value
  }
  return undefined
}

export function normaliseConversation(entry: unknown): ConversationSummary {
  const record: Fields = isRecord(entry) ? entry : {}
  const source = firstText(record.source)
  return {
    id: asText(firstPresent(record, ['id', '$id', 'conversation_id'])) ?? '',
    name: asText(firstPresent(record, ['name', 'title'])) ?? UNTITLED_CONVERSATION,
    created_at: toEpochSeconds(firstPresent(record, ['created_at', 'createdAt', '$createdAt'])),
    updated_at: toEpochSeconds(firstPresent(record, ['updated_at', 'updatedAt', '$updatedAt'])),
    ...(source !== undefined ? { source } : {}),
  }
}

/**
 * Both lists in one: entries without id are dropped; an entry whose id was already seen replaces
 * the earlier entry's content and keeps its place.
 */
export function mergeConversationLists(
  first: readonly ConversationSummary[],
  second: readonly ConversationSummary[],
): ConversationSummary[] {
  const byId = new Map<string, ConversationSummary>()
  for (const entry of [...first, ...second]) {
    if (entry.id !== '') byId.set(entry.id, entry)
  }
  return [...byId.values()]
}

/** The conversations whose name contains `text`, in any case; for servers that do not search. */
export function filterByTitle(list: readonly ConversationSummary[], text: string): ConversationSummary[] {
  const wanted = text.trim().toLocaleLowerCase()
  return list.filter((entry) => entry.name.toLocaleLowerCase().includes(wanted))
}
