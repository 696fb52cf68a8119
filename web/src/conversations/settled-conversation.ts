import type { ChatMessage } from './chat-message'
import { loadConversationMessages } from './history-client'

/** How often, and how far apart, a conversation whose last answer is still being written is read again. */
const SETTLE_ATTEMPTS = 5
const SETTLE_DELAY_MS = 800

const stillWriting = (messages: readonly ChatMessage[]) => messages.some((message) => message.status === 'streaming')

/**
 * Loads a conversation and shows it at once. An answer the server is still writing (its page went
 * away a moment ago; the server notices at its next write) is shown as interrupted and read again a
 * few times until the server has kept all that was sent. Stops when `active` turns false.
 */
export async function loadSettledConversation(
  conversationId: string,
  show: (messages: ChatMessage[]) => void,
  active: () => boolean,
): Promise<void> {
  for (let attempt = 1; ; attempt++) {
    const loaded = await loadConversationMessages(conversationId)
    if (!active()) return
    show(loaded)
    if (!stillWriting(loaded) || attempt >= SETTLE_ATTEMPTS) return
    await new Promise((resolve) => setTimeout(resolve, SETTLE_DELAY_MS))
    if (!active()) return
  }
}
