import { cx } from '../ui/class-names'
import type { AgentMode } from './agent-chat-types'

const MODES: { mode: AgentMode; label: string; tooltip: string }[] = [
  { mode: 'agent', label: 'Agent', tooltip: 'Multi-step investigation with tools' },
  { mode: 'chat', label: 'Chat', tooltip: 'Single-pass answer' },
]

export function ModeSwitch({ mode, onChange }: { mode: AgentMode; onChange: (mode: AgentMode) => void }) {
  return (
    <div role="group" aria-label="Mode" className="inline-flex rounded-md border border-border bg-muted p-0.5">
      {MODES.map((option) => (
        <button
          key={option.mode}
          type="button"
          title={option.tooltip}
          aria-pressed={mode === option.mode}
          onClick={() => onChange(option.mode)}
          className={cx(
            'rounded px-3 py-1 text-sm font-medium transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring',
            mode === option.mode ? 'bg-background text-foreground shadow-sm' : 'text-muted-foreground hover:text-foreground',
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  )
}
