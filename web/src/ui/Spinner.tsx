import { LoaderCircle } from 'lucide-react'
import { cx } from './class-names'

/** A small turning circle for work in progress; decorative, so the surrounding text carries the meaning. */
export function Spinner({ className }: { className?: string }) {
  return <LoaderCircle aria-hidden="true" className={cx('size-4 animate-spin', className)} />
}
