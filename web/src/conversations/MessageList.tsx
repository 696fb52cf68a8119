import { memo } from 'react'
import { DatasetCard } from '../data/DatasetCard'
import { AnswerBubble } from './AnswerBubble'
import type { ChatMessage } from './chat-message'
import type { LiveText } from './live-text'
import { UserMessage } from './UserMessage'

/**
 * The messages, then the answer streaming in (`liveText`, while a request runs). The streaming
 * answer takes the place its finished message will have, so that it turns into it in place.
 * Re-renders only when the list itself changes, not while an answer streams.
 */
export const MessageList = memo(function MessageList({
  messages,
  liveText,
  onAsk,
}: {
  messages: readonly ChatMessage[]
  liveText: LiveText | null
  /** Sends a question suggested by a dataset card. */
  onAsk?: (question: string) => void
}) {
  const items = messages.flatMap((message, index) => {
    if (message.role === 'user') return [<UserMessage key={index} text={message.content} />]
    const answer = <AnswerBubble key={index} message={message} />
    if (!message.datasetCard || !onAsk) return [answer]
    return [answer, <DatasetCard key={`${index}:dataset`} dataset={message.datasetCard} onAsk={onAsk} />]
  })
  // One list of siblings: keys match only among siblings of the same list.
  if (liveText) items.push(<AnswerBubble key={messages.length} liveText={liveText} />)
  return <div className="space-y-6">{items}</div>
})
