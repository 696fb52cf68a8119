import { cx } from './class-names'

interface LogoProps {
  /** Size (and any other) classes; 40 px square by default. */
  className?: string
  /** Next to the visible product name the image is decorative, so screen readers do not read the name twice. */
  decorative?: boolean
}

/** The product logo. */
export function Logo({ className = 'size-10', decorative = false }: LogoProps) {
  return <img src="/logo.png" alt={decorative ? '' : 'Halvex Agent'} className={cx('rounded-lg', className)} />
}
