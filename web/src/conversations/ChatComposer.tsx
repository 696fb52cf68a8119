import { ArrowUp, Square } from 'lucide-react'
import { memo, type KeyboardEvent, type ReactNode, type Ref } from 'react'
import { Button } from '../ui/Button'

interface ChatComposerProps {
  input: string
  onInputChange: (text: string) => void
  onSend: () => void
  onStop: () => void
  busy: boolean
  streaming: boolean
  /** Shown above the input: the human check, the attachment chips. */
  above?: ReactNode
  /** Controls before the input, such as the attach button. */
  tools?: ReactNode
  /** Whether Send is enabled; by default when there is text. */
  canSend?: boolean
  /** The message field, for the page to put the focus in it. */
  fieldRef?: Ref<HTMLTextAreaElement>
}

export const ChatComposer = memo(function ChatComposer({
  input,
  onInputChange,
  onSend,
  onStop,
  busy,
  streaming,
  above,
  tools,
  canSend,
  fieldRef,
}: ChatComposerProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return
    event.preventDefault()
    onSend()
  }
  return (
    <div className="border-t border-border bg-background px-4 py-3">
      {above && <div className="mx-auto max-w-3xl">{above}</div>}
      <div className="mx-auto flex max-w-3xl items-end gap-2 rounded-xl border border-input bg-background px-3 py-2 shadow-sm focus-within:ring-2 focus-within:ring-ring">
        {tools}
        <textarea
          ref={fieldRef}
          rows={1}
          aria-label="Message"
          placeholder="Message Halvex... (drag files here)"
          value={input}
          disabled={streaming}
          onChange={(event) => onInputChange(event.target.value)}
          onKeyDown={onKeyDown}
          className="max-h-40 min-h-9 flex-1 resize-none overflow-y-auto bg-transparent py-1.5 text-sm outline-none placeholder:text-muted-foreground disabled:opacity-60"
        />
        {busy ? (
          <Button variant="outline" size="icon" title="Stop" aria-label="Stop" onClick={onStop}>
            <Square aria-hidden="true" className="size-4" />
          </Button>
        ) : (
          <Button size="icon" title="Send" aria-label="Send" disabled={!(canSend ?? input.trim() !== '')} onClick={onSend}>
            <ArrowUp aria-hidden="true" className="size-4" />
          </Button>
        )}
      </div>
      <p className="mx-auto mt-2 max-w-3xl text-center text-xs text-muted-foreground">
        Answers come from your live workspace. External actions require approval.
      </p>
    </div>
  )
})
