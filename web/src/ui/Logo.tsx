import { cx } from './class-names'

/**
 * The product logo. Next to the visible product name it is `decorative`, so screen readers do not
 * read the name twice.
 */
export function Logo({ className, decorative = false }: { className?: string; decorative?: boolean }) {
  return <img src="/logo.png" alt={decorative ? '' : 'Halvex Agent'} className={cx('size-10 rounded-lg', className)} />
}
