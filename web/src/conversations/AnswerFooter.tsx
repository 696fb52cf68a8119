import { ExternalLink } from 'lucide-react'
import { portalUrl } from '../shell/portal'
import { RichResultPanel } from '../reports/RichResultPanel'
import type { ChatMessage } from './chat-message'
import { CopyButton } from './CopyButton'
import { usageLine } from './message-format'

const ACTION_CLASSES =
  'inline-flex size-7 items-center justify-center rounded-md text-muted-foreground hover:bg-accent hover:text-foreground'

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

/** What follows a finished answer: its sources, its structured result, Copy, Open in portal and its usage line. */
export function AnswerFooter({ message }: { message: ChatMessage }) {
  const details = usageLine(message)
  return (
    <>
      {message.sources && <SourceChips sources={message.sources} />}
      {message.richResponse && <RichResultPanel result={message.richResponse} answerMarkdown={message.content} />}
      <div className="flex items-center gap-1 text-xs text-muted-foreground">
        <CopyButton text={message.content} />
        <a href={portalUrl('/ai')} target="_blank" rel="noreferrer" title="Open in portal" aria-label="Open in portal" className={ACTION_CLASSES}>
          <ExternalLink aria-hidden="true" className="size-3.5" />
        </a>
        {details && <span className="ml-1 tabular-nums">{details}</span>}
      </div>
    </>
  )
}
