import { Link, useLocation } from 'react-router'
import { cx } from '../ui/class-names'
import { sidebarBadgeLabel } from './badge-labels'
import { isNavItemActive, NAV_ITEMS } from './nav-items'

interface SidebarNavProps {
  unreadCount: number
  /** Called when an item is chosen (the drawer closes on it). */
  onNavigate?: () => void
}

export function SidebarNav({ unreadCount, onNavigate }: SidebarNavProps) {
  const { pathname } = useLocation()
  const badge = sidebarBadgeLabel(unreadCount)
  return (
    <nav aria-label="Main" className="flex flex-col gap-1">
      {NAV_ITEMS.map(({ label, route, icon: Icon, showsUnreadBadge }) => {
        const active = isNavItemActive(route, pathname)
        return (
          <Link
            key={route}
            to={route}
            onClick={onNavigate}
            aria-current={active ? 'page' : undefined}
            className={cx(
              'flex items-center gap-3 rounded-md px-3 py-2 text-sm font-medium transition-colors',
              active ? 'bg-primary/10 text-primary' : 'text-muted-foreground hover:bg-accent hover:text-foreground',
            )}
          >
            <Icon aria-hidden="true" className="size-4 shrink-0" />
            <span className="flex-1">{label}</span>
            {showsUnreadBadge && badge && (
              <span className="min-w-5 rounded-full bg-red-500 px-1.5 py-0.5 text-center text-xs leading-none font-semibold text-white">
                {badge}
              </span>
            )}
          </Link>
        )
      })}
    </nav>
  )
}
