import { Copy, ExternalLink } from 'lucide-react'
import { memo } from 'react'
import { PORTAL_URL } from '../core/settings'
import { MarkdownText } from '../ui/MarkdownText'
import type { ChatMessage } from './chat-message'
import { usageLine } from './message-format'
import { MessageAvatar } from './MessageAvatar'

const ACTION_CLASSES =
  'inline-flex size-7 items-center justify-center rounded-md text-muted-foreground hover:bg-accent hover:text-foreground'

function copyToClipboard(text: string): void {
  navigator.clipboard?.writeText(text).catch(() => undefined)
}

function SourceChips({ sources }: { sources: NonNullable<ChatMessage['sources']> }) {
  const named = sources.filter((source) => source.name !== '')
  if (named.length === 0) return null
  return (
    <ul aria-label="Sources" className="flex flex-wrap gap-1.5">
      {named.map((source, index) => (
        <li key={`${source.name}-${index}`} className="rounded-full border border-border bg-muted px-2.5 py-0.5 text-xs text-muted-foreground">
          {source.name}
        </li>
      ))}
    </ul>
  )
}

/** One message of the conversation; assistant answers render as Markdown with their sources. */
export const MessageBubble = memo(function MessageBubble({ message }: { message: ChatMessage }) {
  if (message.role === 'user') {
    return (
      <article className="space-y-1.5">
        <MessageAvatar role="user" />
        <p className="whitespace-pre-wrap pl-9 text-sm">{message.content}</p>
      </article>
    )
  }
  const details = usageLine(message)
  return (
    <article className="space-y-1.5">
      <MessageAvatar role="assistant" error={message.error} />
      <div className="space-y-2 pl-9">
        <MarkdownText text={message.content} className={message.error ? 'text-destructive' : undefined} />
        {message.sources && <SourceChips sources={message.sources} />}
        <div className="flex items-center gap-1 text-xs text-muted-foreground">
          <button type="button" title="Copy" aria-label="Copy" className={ACTION_CLASSES} onClick={() => copyToClipboard(message.content)}>
            <Copy aria-hidden="true" className="size-3.5" />
          </button>
          <a href={`${PORTAL_URL}/ai`} target="_blank" rel="noreferrer" title="Open in portal" aria-label="Open in portal" className={ACTION_CLASSES}>
            <ExternalLink aria-hidden="true" className="size-3.5" />
          </a>
          {details && <span className="ml-1 tabular-nums">{details}</span>}
        </div>
      </div>
    </article>
  )
})
