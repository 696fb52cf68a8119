import { memo } from 'react'
import type { ChatMessage } from './chat-message'
import { MessageBubble } from './MessageBubble'

/** The finished messages; re-renders only when the list itself changes, not while an answer streams. */
export const MessageList = memo(function MessageList({ messages }: { messages: readonly ChatMessage[] }) {
  return (
    <div className="space-y-6">
      {messages.map((message, index) => (
        <MessageBubble key={index} message={message} />
      ))}
    </div>
  )
})
