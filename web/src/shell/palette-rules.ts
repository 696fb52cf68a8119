import type { ConversationSummary } from '../conversations/conversation-summary'
import type { NavItem } from './nav-items'

/** One choice of the palette: a page of the app or a stored conversation. */
export interface PaletteItem {
  key: string
  kind: 'page' | 'conversation'
  label: string
  route: string
}

/**
 * The pages whose label contains the typed text (all of them for no text), those that start with
 * it first, then the conversations as the search returned them.
 */
export function paletteItems(query: string, pages: readonly NavItem[], conversations: readonly ConversationSummary[], conversationRoute: (id: string) => string): PaletteItem[] {
  const wanted = query.trim().toLocaleLowerCase()
  const matching = pages
    .map((page) => ({ page, at: page.label.toLocaleLowerCase().indexOf(wanted) }))
    .filter(({ at }) => at >= 0)
    .sort((a, b) => Number(a.at !== 0) - Number(b.at !== 0))
    .map(({ page }): PaletteItem => ({ key: `page:${page.route}`, kind: 'page', label: page.label, route: page.route }))
  const stored = conversations
    .filter((entry) => entry.id !== '')
    .map((entry): PaletteItem => ({ key: `conversation:${entry.id}`, kind: 'conversation', label: entry.name, route: conversationRoute(entry.id) }))
  return [...matching, ...stored]
}

/** The highlighted row after an arrow key, Home or End; wraps around at both ends. */
export function movedSelection(selected: number, key: string, count: number): number {
  if (count === 0) return 0
  switch (key) {
    case 'ArrowDown':
      return (selected + 1) % count
    case 'ArrowUp':
      return (selected - 1 + count) % count
    case 'Home':
      return 0
    case 'End':
      return count - 1
    default:
      return selected
  }
}

/** Ctrl+K, or Cmd+K on a Mac keyboard, opens the palette. */
export function isPaletteShortcut(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): boolean {
  return event.key.toLowerCase() === 'k' && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey
}
