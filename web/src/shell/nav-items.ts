import { BookOpen, Database, FileText, History, MessageSquare, Newspaper, Plug, Settings, type LucideIcon } from 'lucide-react'

export interface NavItem {
  label: string
  route: string
  icon: LucideIcon
  /** Whether the item carries the unread-insight badge. */
  showsUnreadBadge: boolean
}

/** The sidebar's navigation, top to bottom. */
export const NAV_ITEMS: readonly NavItem[] = [
  { label: 'New Chat', route: '/', icon: MessageSquare, showsUnreadBadge: false },
  { label: 'AI Feed', route: '/feed', icon: Newspaper, showsUnreadBadge: true },
  { label: 'History', route: '/sessions', icon: History, showsUnreadBadge: false },
  { label: 'Data', route: '/data', icon: Database, showsUnreadBadge: false },
  { label: 'Knowledge', route: '/knowledge', icon: BookOpen, showsUnreadBadge: false },
  { label: 'Integrations', route: '/integrations', icon: Plug, showsUnreadBadge: false },
  { label: 'Reports', route: '/reports', icon: FileText, showsUnreadBadge: false },
  { label: 'Settings', route: '/settings', icon: Settings, showsUnreadBadge: false },
]

/** "/" is current only on exactly "/"; every other item also on its sub-paths. */
export function isNavItemActive(route: string, pathname: string): boolean {
  if (route === '/') return pathname === '/'
  return pathname === route || pathname.startsWith(`${route}/`)
}
