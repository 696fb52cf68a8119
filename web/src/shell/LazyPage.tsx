import { Suspense, type ReactNode } from 'react'
import { Spinner } from '../ui/Spinner'

/** Shows a visible loading line while a page loaded on demand arrives. */
export function LazyPage({ children }: { children: ReactNode }) {
  return (
    <Suspense
      fallback={
        <p role="status" className="flex items-center gap-2 p-6 text-sm text-muted-foreground">
          <Spinner />
          Loading page...
        </p>
      }
    >
      {children}
    </Suspense>
  )
}
