import { TriangleAlert } from 'lucide-react'
import { cx } from './class-names'

/** A red box with a warning sign for a failure the user should read. */
export function ErrorBox({ message, className }: { message: string; className?: string }) {
  return (
    <div
      role="alert"
      className={cx(
        'flex items-start gap-2 rounded-md border border-destructive/30 bg-destructive/10 p-3 text-sm text-destructive',
        className,
      )}
    >
      <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <span>{message}</span>
    </div>
  )
}
