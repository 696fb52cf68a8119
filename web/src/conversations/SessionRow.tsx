import { Check, MessageSquare, Pencil, Trash2, X } from 'lucide-react'
import { useState, type KeyboardEvent } from 'react'
import { Link } from 'react-router'
import { Button } from '../ui/Button'
import { cx } from '../ui/class-names'
import { Spinner } from '../ui/Spinner'
import type { ConversationSummary } from './conversation-summary'
import { formatConversationTime } from './conversation-time'
import { sourceBadge } from './source-badges'
import { conversationPath } from './useChatConversation'

interface SessionRowProps {
  entry: ConversationSummary
  busy: boolean
  onDelete: (id: string) => void
  onRename: (id: string, name: string) => Promise<boolean>
}

/**
 * One stored conversation: its name is a link over the whole row (a press or Enter opens it; F2
 * renames, Delete asks to delete); renamed in place; deleted after confirmation.
 */
export function SessionRow({ entry, busy, onDelete, onRename }: SessionRowProps) {
  const [draftName, setDraftName] = useState<string | null>(null)
  const renaming = draftName !== null
  const badge = sourceBadge(entry.source)
  const time = formatConversationTime(entry)

  const save = async () => {
    const name = (draftName ?? '').trim()
    if (name === '' || busy) return
    if (await onRename(entry.id, name)) setDraftName(null)
  }
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') void save()
    if (event.key === 'Escape') setDraftName(null)
  }
  const confirmDelete = () => {
    if (window.confirm('Delete this conversation? This cannot be undone.')) onDelete(entry.id)
  }
  const startRename = () => setDraftName(entry.name)
  const onLinkKeyDown = (event: KeyboardEvent<HTMLAnchorElement>) => {
    if (busy) return
    if (event.key === 'F2') startRename()
    else if (event.key === 'Delete') confirmDelete()
    else return
    event.preventDefault()
  }

  return (
    <li
      className={cx(
        'relative flex items-center gap-3 rounded-lg border border-border bg-background px-4 py-3 transition-colors',
        !renaming && 'hover:bg-accent focus-within:bg-accent',
      )}
    >
      <MessageSquare aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
      <div className="min-w-0 flex-1">
        {renaming ? (
          <input
            autoFocus
            aria-label="Conversation name"
            value={draftName}
            onChange={(event) => setDraftName(event.target.value)}
            onKeyDown={onKeyDown}
            className="w-full rounded-md border border-input bg-background px-2 py-1 text-sm outline-none focus:ring-2 focus:ring-ring"
          />
        ) : (
          <Link
            to={conversationPath(entry.id)}
            onKeyDown={onLinkKeyDown}
            className="block truncate rounded-sm text-sm font-medium after:absolute after:inset-0 after:rounded-lg after:content-['']"
          >
            {entry.name || 'Untitled conversation'}
          </Link>
        )}
        <div className="mt-1 flex items-center gap-2 text-xs text-muted-foreground">
          {badge && <span className={cx('rounded-full px-2 py-0.5 font-medium ring-1 ring-inset', badge.className)}>{badge.label}</span>}
          {time && <span>{time}</span>}
        </div>
      </div>
      <div className="relative z-10 flex shrink-0 items-center gap-1">
        {renaming ? (
          <>
            <Button variant="ghost" size="icon" title="Save" aria-label="Save" disabled={busy} onClick={() => void save()}>
              {busy ? <Spinner /> : <Check aria-hidden="true" className="size-4" />}
            </Button>
            <Button variant="ghost" size="icon" title="Cancel" aria-label="Cancel" onClick={() => setDraftName(null)}>
              <X aria-hidden="true" className="size-4" />
            </Button>
          </>
        ) : (
          <>
            <Button variant="ghost" size="icon" title="Rename" aria-label="Rename" disabled={busy} onClick={startRename}>
              <Pencil aria-hidden="true" className="size-4" />
            </Button>
            <Button variant="ghost" size="icon" title="Delete" aria-label="Delete" disabled={busy} onClick={confirmDelete}>
              {busy ? <Spinner /> : <Trash2 aria-hidden="true" className="size-4" />}
            </Button>
          </>
        )}
      </div>
    </li>
  )
}
