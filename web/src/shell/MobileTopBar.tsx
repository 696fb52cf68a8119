import { Bell, Menu } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { Logo } from '../ui/Logo'
import { bellAccessibleLabel, bellBadgeLabel } from './badge-labels'
import { UsageWidget } from './UsageWidget'

interface MobileTopBarProps {
  unreadCount: number
  onOpenNavigation: () => void
}

/** Top bar of narrow windows: menu, product, the unread bell and the compact usage pill. */
export function MobileTopBar({ unreadCount, onOpenNavigation }: MobileTopBarProps) {
  const navigate = useNavigate()
  const badge = bellBadgeLabel(unreadCount)
  return (
    <header className="fixed inset-x-0 top-0 z-30 flex h-14 items-center gap-2 border-b border-border bg-background px-3">
      <Button variant="ghost" size="icon" aria-label="Open navigation" onClick={onOpenNavigation}>
        <Menu aria-hidden="true" className="size-5" />
      </Button>
      <Logo decorative className="size-7" />
      <span className="flex-1 truncate font-semibold">Halvex Agent</span>
      <Button
        variant="ghost"
        size="icon"
        aria-label={bellAccessibleLabel(unreadCount)}
        className="relative"
        onClick={() => void navigate('/feed')}
      >
        <Bell aria-hidden="true" className="size-5" />
        {badge && (
          <span
            aria-hidden="true"
            className="absolute -top-0.5 -right-0.5 min-w-4 rounded-full bg-red-500 px-1 text-[10px] leading-4 font-semibold text-white"
          >
            {badge}
          </span>
        )}
      </Button>
      <UsageWidget compact />
    </header>
  )
}
