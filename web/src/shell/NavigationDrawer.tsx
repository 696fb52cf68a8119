import { cx } from '../ui/class-names'
import { Sidebar } from './Sidebar'

interface NavigationDrawerProps {
  open: boolean
  unreadCount: number
  onClose: () => void
}

/** The sidebar of narrow windows: slides in from the left over a dimmed backdrop. */
export function NavigationDrawer({ open, unreadCount, onClose }: NavigationDrawerProps) {
  return (
    <div className={cx('fixed inset-0 z-40', !open && 'pointer-events-none')} aria-hidden={!open} inert={!open}>
      <div
        className={cx('absolute inset-0 bg-black/50 transition-opacity', open ? 'opacity-100' : 'opacity-0')}
        onClick={onClose}
      />
      <aside
        className={cx(
          'absolute inset-y-0 left-0 w-72 max-w-[85%] border-r border-border bg-background shadow-xl transition-transform',
          open ? 'translate-x-0' : '-translate-x-full',
        )}
      >
        <Sidebar unreadCount={unreadCount} onClose={onClose} />
      </aside>
    </div>
  )
}
