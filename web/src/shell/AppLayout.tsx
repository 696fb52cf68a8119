import { lazy, Suspense } from 'react'
import { Outlet, useLocation } from 'react-router'
import { useUnreadInsights } from '../insights/useUnreadInsights'
import { MobileTopBar } from './MobileTopBar'
import { NavigationDrawer } from './NavigationDrawer'
import { Sidebar } from './Sidebar'
import { useAccountCheck } from './use-account-check'
import { usePaletteShortcut } from './usePaletteShortcut'
import { useRouteDrawer } from './use-route-drawer'
import { useWideScreen } from './use-wide-screen'

const CommandPalette = lazy(() => import('./CommandPalette'))

/**
 * The signed-in frame around every guarded page: a sidebar on wide windows, a top bar with a drawer
 * on narrow ones. Nothing shows until the account is confirmed; then the insight poller starts.
 */
export function AppLayout() {
  const accountConfirmed = useAccountCheck()
  const { unreadCount } = useUnreadInsights(accountConfirmed)
  const wide = useWideScreen()
  const { pathname } = useLocation()
  const drawer = useRouteDrawer(pathname)
  const palette = usePaletteShortcut()

  if (!accountConfirmed) return null

  const paletteLayer = palette.open && (
    <Suspense fallback={null}>
      <CommandPalette onClose={palette.close} />
    </Suspense>
  )

  if (wide) {
    return (
      <div className="flex h-screen">
        {paletteLayer}
        <aside className="w-64 shrink-0 border-r border-border bg-muted/30">
          <Sidebar unreadCount={unreadCount} />
        </aside>
        <main className="min-w-0 flex-1 overflow-y-auto">
          <Outlet />
        </main>
      </div>
    )
  }

  return (
    <div className="flex h-screen flex-col">
      {paletteLayer}
      <MobileTopBar unreadCount={unreadCount} onOpenNavigation={() => drawer.setOpen(true)} />
      <main className="min-h-0 flex-1 overflow-y-auto pt-14">
        <Outlet />
      </main>
      <NavigationDrawer
        open={drawer.open}
        unreadCount={unreadCount}
        onClose={() => drawer.setOpen(false)}
      />
    </div>
  )
}
