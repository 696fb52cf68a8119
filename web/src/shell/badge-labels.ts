/** Badge text of the sidebar's "AI Feed" item; no badge at 0. */
export function sidebarBadgeLabel(unreadCount: number): string | null {
  if (unreadCount <= 0) return null
  return unreadCount > 99 ? '99+' : String(unreadCount)
}

/** Badge text of the mobile top bar's bell; no badge at 0. */
export function bellBadgeLabel(unreadCount: number): string | null {
  if (unreadCount <= 0) return null
  return unreadCount > 9 ? '9+' : String(unreadCount)
}

/** Accessible name of the bell button. */
export function bellAccessibleLabel(unreadCount: number): string {
  return unreadCount > 0 ? `${unreadCount} unread insights` : 'AI Feed'
}
