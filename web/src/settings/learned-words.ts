import { apiDelete, apiGet } from '../core/api'
import { isRecord } from '../core/json-record'

/** A word the analyst learned from a choice in the chat: in `dataset`, `word` means `meaning`. */
export interface LearnedWord {
  word: string
  dataset: string
  /** The column, or the column and value, in readable words. */
  meaning: string
}

const MAX_WORDS = 200
const MAX_TEXT = 255

function boundedText(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' && value.length <= MAX_TEXT ? value : null
}

/** The learned words of the service's reply; entries that cannot be shown are dropped with a warning. */
export function learnedWordsOf(reply: unknown): LearnedWord[] {
  const entries = isRecord(reply) && Array.isArray(reply.words) ? reply.words : null
  if (!entries) {
    console.warn('[settings] dropped a learned words reply that has no list', reply)
    return []
  }
  const words: LearnedWord[] = []
  for (const entry of entries.slice(0, MAX_WORDS)) {
    const word = isRecord(entry) ? boundedText(entry.word) : null
    const dataset = isRecord(entry) ? boundedText(entry.dataset) : null
    const meaning = isRecord(entry) ? boundedText(entry.meaning) : null
    if (word && dataset && meaning) words.push({ word, dataset, meaning })
    else console.warn('[settings] dropped a learned word that cannot be shown', entry)
  }
  return words
}

function learnedWordsPath(organisationId: string, word?: LearnedWord): string {
  const query = new URLSearchParams({ organisationId, ...(word ? { dataset: word.dataset, word: word.word } : {}) })
  return `/settings/learned-words?${query.toString()}`
}

export async function loadLearnedWords(organisationId: string): Promise<LearnedWord[]> {
  return learnedWordsOf(await apiGet<unknown>(learnedWordsPath(organisationId)))
}

export async function removeLearnedWord(organisationId: string, word: LearnedWord): Promise<void> {
  await apiDelete(learnedWordsPath(organisationId, word))
}
