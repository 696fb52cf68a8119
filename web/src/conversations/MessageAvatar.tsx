import { Bot, User } from 'lucide-react'
import { cx } from '../ui/class-names'

/** The avatar and name beside a message; error notices take the destructive colour. */
export function MessageAvatar({ role, error = false }: { role: 'user' | 'assistant'; error?: boolean }) {
  const Icon = role === 'user' ? User : Bot
  return (
    <div className="flex items-center gap-2">
      <span
        className={cx(
          'flex size-7 shrink-0 items-center justify-center rounded-full',
          error ? 'bg-destructive/10 text-destructive' : role === 'user' ? 'bg-muted text-foreground' : 'bg-primary/10 text-primary',
        )}
      >
        <Icon aria-hidden="true" className="size-4" />
      </span>
      <span className="text-sm font-medium">{role === 'user' ? 'You' : 'Halvex'}</span>
    </div>
  )
}
