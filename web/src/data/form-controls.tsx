import { useId, type InputHTMLAttributes, type ReactNode } from 'react'

const FIELD_CLASS =
  'h-9 w-full rounded-md border border-input bg-background px-3 text-sm placeholder:text-muted-foreground ' +
  'focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring'

interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value'> {
  label: string
  value: string
  onChange: (value: string) => void
}

/** A labelled text input whose label names it for assistive technology. */
export function LabelledInput({ label, value, onChange, ...props }: InputProps) {
  return (
    <label className="space-y-1 text-sm">
      <span className="font-medium">{label}</span>
      <input className={FIELD_CLASS} value={value} onChange={(event) => onChange(event.target.value)} {...props} />
    </label>
  )
}

interface SelectProps {
  label: string
  value: string
  options: readonly { value: string; label: string }[]
  onChange: (value: string) => void
}

/** A labelled choice; the label is separate from the list so that the options are not part of its name. */
export function LabelledSelect({ label, value, options, onChange }: SelectProps) {
  const id = useId()
  return (
    <div className="space-y-1 text-sm">
      <label htmlFor={id} className="block font-medium">
        {label}
      </label>
      <select id={id} className={FIELD_CLASS} value={value} onChange={(event) => onChange(event.target.value)}>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  )
}

export function LabelledCheckbox({
  checked,
  onChange,
  disabled,
  children,
}: {
  checked: boolean
  onChange: (checked: boolean) => void
  disabled?: boolean
  children: ReactNode
}) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      <span className="inline-flex items-center gap-1">{children}</span>
    </label>
  )
}
