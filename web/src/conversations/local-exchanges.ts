import { isRecord } from '../core/json-record'
import { importedDatasetOf } from '../data/imported-dataset-value'
import type { ChatMessage } from './chat-message'

/**
 * Messages the chat adds itself — the decision and import exchanges, which the agent's history does
 * not hold — kept per conversation in local storage ("halvex:exchanges:<id>", or
 * "halvex:exchanges:draft" for the chat without an id), so that a reopened conversation shows them
 * where they happened: each entry knows how many of the agent's messages came before it.
 */
const PREFIX = 'halvex:exchanges:'
const NO_ID_KEY = 'halvex:exchanges:draft'
/** At most this many kept messages per conversation; the oldest go first. */
const MAX_KEPT = 200

interface KeptMessage {
  /** The number of the agent's messages before this one. */
  after: number
  message: ChatMessage
}

function keyOf(conversationId?: string | null): string {
  return conversationId ? PREFIX + conversationId : NO_ID_KEY
}

function keptMessageOf(value: unknown): KeptMessage | null {
  if (!isRecord(value) || typeof value.after !== 'number' || !Number.isInteger(value.after) || value.after < 0) return null
  const message = value.message
  if (!isRecord(message) || (message.role !== 'user' && message.role !== 'assistant') || typeof message.content !== 'string') return null
  const kept: ChatMessage = { role: message.role, content: message.content, local: true }
  if (message.error === true) kept.error = true
  if (message.datasetCard !== undefined) {
    const card = importedDatasetOf(message.datasetCard)
    if (card) kept.datasetCard = card
    else console.warn('[conversation] dropped a kept dataset card that cannot be shown', message.datasetCard)
  }
  return { after: value.after, message: kept }
}

function readKept(conversationId?: string | null): KeptMessage[] {
  try {
    const text = localStorage.getItem(keyOf(conversationId))
    if (text === null) return []
    const stored: unknown = JSON.parse(text)
    if (!Array.isArray(stored)) throw new Error('not a list')
    return stored.flatMap((entry: unknown) => {
      const kept = keptMessageOf(entry)
      if (!kept) console.warn('[conversation] dropped a kept message that cannot be shown', entry)
      return kept ? [kept] : []
    })
  } catch (error) {
    console.warn('[conversation] dropped the kept messages of a conversation', error)
    return []
  }
}

function writeKept(conversationId: string | null | undefined, kept: readonly KeptMessage[]): void {
  try {
    if (kept.length === 0) localStorage.removeItem(keyOf(conversationId))
    else localStorage.setItem(keyOf(conversationId), JSON.stringify(kept.slice(-MAX_KEPT)))
  } catch {
    // Storage unavailable or full: the exchange stays on screen, only a reopened conversation lacks it.
  }
}

/** The number of the agent's messages in a list shown by the chat. */
export function agentMessageCount(messages: readonly ChatMessage[]): number {
  return messages.filter((message) => !message.local).length
}

/** Keeps `messages` for the conversation, after `after` of the agent's messages; read and written at once. */
export function keepLocalMessages(conversationId: string | null | undefined, after: number, messages: readonly ChatMessage[]): void {
  if (messages.length === 0) return
  writeKept(conversationId, [...readKept(conversationId), ...messages.map((message) => ({ after, message: { ...message, local: true } }))])
}

/** The agent's messages of a conversation with its kept messages put back where they happened. */
export function withLocalMessages(conversationId: string, loaded: readonly ChatMessage[]): ChatMessage[] {
  const kept = readKept(conversationId).sort((a, b) => a.after - b.after)
  if (kept.length === 0) return [...loaded]
  const merged: ChatMessage[] = []
  let next = 0
  loaded.forEach((message, index) => {
    while (next < kept.length && kept[next].after <= index) merged.push(kept[next++].message)
    merged.push(message)
  })
  while (next < kept.length) merged.push(kept[next++].message)
  return merged
}

/** The chat without an id got one: its kept messages move there. */
export function moveDraftLocalMessages(conversationId: string): void {
  const kept = readKept(null)
  if (kept.length === 0) return
  writeKept(conversationId, [...readKept(conversationId), ...kept])
  writeKept(null, [])
}

/** Forgets the kept messages of the chat without an id (New Chat). */
export function clearDraftLocalMessages(): void {
  writeKept(null, [])
}
