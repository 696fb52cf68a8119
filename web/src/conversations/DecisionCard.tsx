import { ArrowRight, CircleHelp, X } from 'lucide-react'
import { useState, type KeyboardEvent } from 'react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { cx } from '../ui/class-names'
import { CANCEL_OPTION_ID, type Decision } from './decision-types'

interface DecisionCardProps {
  decision: Decision
  busy: boolean
  onSelect: (id: string, label: string) => void
  onDismiss?: () => void
}

function optionClasses(index: number, id: string): string {
  if (id === CANCEL_OPTION_ID) return 'border-red-200 text-red-700 hover:bg-red-50'
  if (index === 0) return 'border-primary bg-primary/5 hover:bg-primary/10'
  return 'border-border hover:bg-accent'
}

/** The question of the decision service with its options and, when allowed, an answer in the user's own words. */
export function DecisionCard({ decision, busy, onSelect, onDismiss }: DecisionCardProps) {
  const [text, setText] = useState('')
  const reply = () => {
    const answer = text.trim()
    if (answer === '' || busy) return
    setText('')
    onSelect(answer, answer)
  }
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.shiftKey) return
    event.preventDefault()
    reply()
  }
  return (
    <Card role="group" aria-label="Needs your decision" className="space-y-3 p-4">
      <div className="flex items-start gap-2">
        <CircleHelp aria-hidden="true" className="mt-0.5 size-4 shrink-0 text-primary" />
        <div className="flex-1 space-y-1">
          <p className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">Needs your decision</p>
          <p className="text-sm font-medium">{decision.question}</p>
          {decision.detail && <p className="text-sm text-muted-foreground">{decision.detail}</p>}
        </div>
        {onDismiss && (
          <button type="button" title="Dismiss" aria-label="Dismiss decision" onClick={onDismiss} className="rounded p-0.5 hover:bg-accent">
            <X aria-hidden="true" className="size-4" />
          </button>
        )}
      </div>
      {decision.options.length > 0 && (
        <div className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          {decision.options.map((option, index) => (
            <button
              key={option.id}
              type="button"
              disabled={busy}
              onClick={() => onSelect(option.id, option.label)}
              className={cx(
                'flex items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm transition-colors disabled:pointer-events-none disabled:opacity-50',
                optionClasses(index, option.id),
              )}
            >
              <span className="flex-1">
                <span className="block font-medium">{option.label}</span>
                {option.description && <span className="block text-xs text-muted-foreground">{option.description}</span>}
              </span>
              <ArrowRight aria-hidden="true" className="size-4 shrink-0" />
            </button>
          ))}
        </div>
      )}
      {decision.allowFreeText && (
        <div className="flex gap-2">
          <input
            aria-label="Answer in your own words"
            placeholder="Or tell me what you'd prefer…"
            value={text}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={onKeyDown}
            className="h-9 flex-1 rounded-md border border-input bg-background px-3 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring"
          />
          <Button size="sm" disabled={busy || text.trim() === ''} onClick={reply}>
            Reply
          </Button>
        </div>
      )}
    </Card>
  )
}
