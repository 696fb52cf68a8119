import { memo } from 'react'
import { MessageAvatar } from './MessageAvatar'

/** A message the user sent, as typed. */
export const UserMessage = memo(function UserMessage({ text }: { text: string }) {
  return (
    <article className="space-y-1.5">
      <MessageAvatar role="user" />
      <p className="whitespace-pre-wrap pl-9 text-sm">{text}</p>
    </article>
  )
})
