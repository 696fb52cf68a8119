import type { ReactNode } from 'react'
import { Card } from '../ui/Card'
import { cx } from '../ui/class-names'
import { Logo } from '../ui/Logo'

/** A single card centred in the window under the logo and the product name. */
export function AuthShell({ children, wide = false }: { children: ReactNode; wide?: boolean }) {
  return (
    <div className="flex min-h-screen items-center justify-center bg-muted/40 px-4 py-10">
      <div className={cx('w-full space-y-6', wide ? 'max-w-lg' : 'max-w-md')}>
        <div className="flex flex-col items-center gap-3">
          <Logo className="size-14" />
          <h1 className="text-2xl font-semibold tracking-tight">Halvex Agent</h1>
        </div>
        <Card className="p-6 sm:p-8">{children}</Card>
      </div>
    </div>
  )
}
