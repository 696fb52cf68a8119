import { X } from 'lucide-react'
import { Button } from '../ui/Button'
import { Logo } from '../ui/Logo'
import { SidebarFooter } from './SidebarFooter'
import { SidebarNav } from './SidebarNav'
import { UsageWidget } from './UsageWidget'

interface SidebarProps {
  unreadCount: number
  /** Set when the sidebar is the drawer of a narrow window: it gets a close button and no usage box. */
  onClose?: () => void
}

export function Sidebar({ unreadCount, onClose }: SidebarProps) {
  const inDrawer = onClose !== undefined
  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-4">
      <div className="flex items-center gap-2">
        <Logo decorative className="size-8" />
        <span className="flex-1 text-base font-semibold">Halvex Agent</span>
        {inDrawer && (
          <Button variant="ghost" size="icon" aria-label="Close navigation" onClick={onClose}>
            <X aria-hidden="true" className="size-4" />
          </Button>
        )}
      </div>
      {!inDrawer && <UsageWidget />}
      <div className="flex-1">
        <SidebarNav unreadCount={unreadCount} onNavigate={onClose} />
      </div>
      <SidebarFooter />
    </div>
  )
}
