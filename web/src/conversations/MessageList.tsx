import { memo } from 'react'
import { AnswerBubble } from './AnswerBubble'
import type { ChatMessage } from './chat-message'
import type { LiveText } from './live-text'
import { UserMessage } from './UserMessage'

/**
 * The messages, then the answer streaming in (`liveText`, while a request runs). The streaming
 * answer takes the place its finished message will have, so that it turns into it in place.
 * Re-renders only when the list itself changes, not while an answer streams.
 */
export const MessageList = memo(function MessageList({ messages, liveText }: { messages: readonly ChatMessage[]; liveText: LiveText | null }) {
  const items = messages.map((message, index) =>
    message.role === 'user' ? <UserMessage key={index} text={message.content} /> : <AnswerBubble key={index} message={message} />,
  )
  // One list of siblings: keys match only among siblings of the same list.
  if (liveText) items.push(<AnswerBubble key={messages.length} liveText={liveText} />)
  return <div className="space-y-6">{items}</div>
})
