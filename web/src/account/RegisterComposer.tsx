import { useEffect, useRef, type KeyboardEvent } from 'react'
import { ArrowUp } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { cx } from '../ui/class-names'
import { composerPlaceholder } from './registration-rules'

const COMPOSER_CLASSES = cx(
  'max-h-32 min-h-10 flex-1 resize-none overflow-y-auto rounded-md border border-input bg-background px-3 py-2 text-sm',
  'placeholder:text-muted-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none',
  'disabled:opacity-50',
)

interface RegisterComposerProps {
  input: string
  onInputChange: (value: string) => void
  onSend: () => void
  step: string
  busy: boolean
  complete: boolean
  error: string
}

/** Answer box of the registration: Enter sends, Shift+Enter starts a new line. */
export function RegisterComposer({ input, onInputChange, onSend, step, busy, complete, error }: RegisterComposerProps) {
  const navigate = useNavigate()
  const textAreaRef = useRef<HTMLTextAreaElement>(null)

  // Focused on arrival and again whenever the agent has answered, so the user can type right away.
  useEffect(() => {
    if (!busy && !complete) textAreaRef.current?.focus()
  }, [busy, complete])

  const handleKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey) return
    event.preventDefault()
    onSend()
  }
  return (
    <div className="border-t border-border bg-background px-4 py-3">
      <div className="mx-auto max-w-2xl space-y-2">
        {error && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
        <div className="flex items-end gap-2">
          <textarea
            aria-label="Your answer"
            ref={textAreaRef}
            rows={1}
            value={input}
            disabled={busy || complete}
            placeholder={composerPlaceholder(step, complete)}
            onChange={(event) => onInputChange(event.target.value)}
            onKeyDown={handleKeyDown}
            className={COMPOSER_CLASSES}
          />
          <Button
            size="icon"
            title="Send"
            aria-label="Send"
            disabled={busy || complete || input.trim() === ''}
            onClick={onSend}
          >
            <ArrowUp aria-hidden="true" className="size-4" />
          </Button>
        </div>
        <p className="text-center text-xs text-muted-foreground">
          By continuing you agree to the Halvex terms. Prefer a form?{' '}
          <Button variant="link" className="text-xs" onClick={() => void navigate('/auth')}>
            Sign up manually
          </Button>
        </p>
      </div>
    </div>
  )
}
