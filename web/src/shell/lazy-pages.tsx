import { lazy, Suspense, type ReactNode } from 'react'

const ReportsPage = lazy(() => import('../reports/ReportsPage').then((module) => ({ default: module.ReportsPage })))
const SettingsPage = lazy(() => import('../settings/SettingsPage').then((module) => ({ default: module.SettingsPage })))

/** A page whose code loads on its first visit, with a visible loading state meanwhile. */
function LazyPage({ children }: { children: ReactNode }) {
  return <Suspense fallback={<p className="p-6 text-sm text-muted-foreground">Loading page...</p>}>{children}</Suspense>
}

export function ReportsRoute() {
  return (
    <LazyPage>
      <ReportsPage />
    </LazyPage>
  )
}

export function SettingsRoute() {
  return (
    <LazyPage>
      <SettingsPage />
    </LazyPage>
  )
}
