import { FileSearch, MessageSquare } from 'lucide-react'
import { useEffect, useId, useState, type KeyboardEvent } from 'react'
import { useNavigate } from 'react-router'
import { listConversations } from '../conversations/history-client'
import type { ConversationSummary } from '../conversations/conversation-summary'
import { conversationPath } from '../conversations/useChatConversation'
import { HISTORY_SOURCES } from '../conversations/useConversationHistory'
import { cx } from '../ui/class-names'
import { NAV_ITEMS } from './nav-items'
import { movedSelection, paletteItems } from './palette-rules'

/** Typing pauses this long before conversations are searched. */
const SEARCH_DELAY_MS = 150
/** Conversations listed at most. */
const MAX_CONVERSATIONS = 8

/**
 * Jump to any page or conversation by typing: pages by name, conversations by title and message
 * text. Arrow keys move, Enter opens, Escape or a press outside closes.
 */
export default function CommandPalette({ onClose }: { onClose: () => void }) {
  const navigate = useNavigate()
  const listId = useId()
  const [query, setQuery] = useState('')
  const [conversations, setConversations] = useState<ConversationSummary[]>([])
  const [selected, setSelected] = useState(0)
  const items = paletteItems(query, NAV_ITEMS, conversations, conversationPath)
  const current = Math.min(selected, Math.max(items.length - 1, 0))

  useEffect(() => {
    let active = true
    const timer = setTimeout(() => {
      listConversations(HISTORY_SOURCES, query).then(
        (list) => active && setConversations(list.slice(0, MAX_CONVERSATIONS)),
        () => active && setConversations([]),
      )
    }, SEARCH_DELAY_MS)
    return () => {
      active = false
      clearTimeout(timer)
    }
  }, [query])

  const open = (index: number) => {
    const item = items[index]
    if (!item) return
    onClose()
    navigate(item.route)
  }
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') onClose()
    else if (event.key === 'Enter') open(current)
    else if (['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key)) setSelected(movedSelection(current, event.key, items.length))
    else return
    event.preventDefault()
  }

  return (
    <div className="fixed inset-0 z-50 flex items-start justify-center bg-black/40 px-4 pt-[15vh]" onMouseDown={onClose}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Go to"
        className="w-full max-w-lg overflow-hidden rounded-xl border border-border bg-background shadow-xl"
        onMouseDown={(event) => event.stopPropagation()}
      >
        <input
          autoFocus
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-activedescendant={items[current] ? `${listId}-${current}` : undefined}
          aria-label="Go to a page or conversation"
          placeholder="Go to a page or conversation…"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value)
            setSelected(0)
          }}
          onKeyDown={onKeyDown}
          className="h-12 w-full border-b border-border bg-transparent px-4 text-sm outline-none focus-visible:outline-none"
        />
        <ul id={listId} role="listbox" aria-label="Pages and conversations" className="max-h-80 overflow-y-auto p-1">
          {items.map((item, index) => {
            const Icon = item.kind === 'page' ? (NAV_ITEMS.find((page) => page.route === item.route)?.icon ?? FileSearch) : MessageSquare
            return (
              <li
                key={item.key}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={index === current}
                onMouseMove={() => setSelected(index)}
                onClick={() => open(index)}
                className={cx('flex cursor-pointer items-center gap-2 rounded-md px-3 py-2 text-sm', index === current && 'bg-accent')}
              >
                <Icon aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
                <span className="truncate">{item.label}</span>
                <span className="ml-auto text-xs text-muted-foreground">{item.kind === 'page' ? 'Page' : 'Conversation'}</span>
              </li>
            )
          })}
          {items.length === 0 && <li className="px-3 py-2 text-sm text-muted-foreground">Nothing matches.</li>}
        </ul>
      </div>
    </div>
  )
}
