import { CircleSlash, Unplug } from 'lucide-react'
import type { AnswerStatus } from './chat-message'

/** The mark under an answer that did not finish: stopped by the user, or cut off when its page went away. */
export function AnswerStatusMark({ status }: { status: AnswerStatus }) {
  const stopped = status === 'stopped'
  const Icon = stopped ? CircleSlash : Unplug
  return (
    <p className="inline-flex items-center gap-1 rounded-full border border-border bg-muted px-2 py-0.5 text-xs text-muted-foreground">
      <Icon aria-hidden="true" className="size-3" />
      {stopped ? 'Stopped' : 'Interrupted'}
    </p>
  )
}
