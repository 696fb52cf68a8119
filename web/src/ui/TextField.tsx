import type { InputHTMLAttributes } from 'react'
import type { LucideIcon } from 'lucide-react'
import { cx } from './class-names'

const INPUT_CLASSES = cx(
  'h-10 w-full rounded-md border border-input bg-background pr-3 text-sm',
  'placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring',
  'disabled:cursor-not-allowed disabled:opacity-50',
)

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  id: string
  label: string
  icon?: LucideIcon
  /** A short rule shown under the input, and read with it by screen readers. */
  hint?: string
}

/** A labelled single-line input, optionally with an icon inside its left edge. */
export function TextField({ id, label, icon: Icon, hint, className, ...inputProps }: TextFieldProps) {
  const hintId = `${id}-hint`
  return (
    <div className={cx('space-y-1.5', className)}>
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <div className="relative">
        {Icon && (
          <Icon
            aria-hidden="true"
            className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
          />
        )}
        <input
          id={id}
          className={cx(INPUT_CLASSES, Icon ? 'pl-9' : 'pl-3')}
          aria-describedby={hint ? hintId : undefined}
          {...inputProps}
        />
      </div>
      {hint && (
        <p id={hintId} className="text-xs text-muted-foreground">
          {hint}
        </p>
      )}
    </div>
  )
}
