import type { HTMLAttributes } from 'react'
import { cx } from './class-names'

/** A bordered, softly shadowed surface that groups related content. */
export function Card({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cx('rounded-xl border border-border bg-background shadow-sm', className)} {...props} />
}
