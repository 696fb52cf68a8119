import { Clock, RefreshCw, Search } from 'lucide-react'
import { useState } from 'react'
import { Button } from '../ui/Button'
import { cx } from '../ui/class-names'
import { Spinner } from '../ui/Spinner'
import { SessionRow } from './SessionRow'
import { useConversationHistory } from './useConversationHistory'

/** The History page on "/sessions": the user's stored conversations, newest first. */
export function SessionsPage() {
  const [search, setSearch] = useState('')
  const { entries, loading, error, busyId, load, remove, rename } = useConversationHistory(search)

  return (
    <div className="mx-auto max-w-3xl space-y-4 px-4 py-6">
      <header className="flex items-start justify-between gap-4">
        <div>
          <h1 className="flex items-center gap-2 text-xl font-semibold">
            <Clock aria-hidden="true" className="size-5 text-primary" />
            History
          </h1>
          <p className="mt-1 text-sm text-muted-foreground">Your conversations, synced with the portal</p>
        </div>
        <Button variant="outline" size="sm" disabled={loading} onClick={() => void load()}>
          <RefreshCw aria-hidden="true" className={cx('size-4', loading && 'animate-spin')} />
          Refresh
        </Button>
      </header>
      <label className="flex items-center gap-2 rounded-md border border-input bg-background px-3 focus-within:ring-2 focus-within:ring-ring">
        <Search aria-hidden="true" className="size-4 text-muted-foreground" />
        <input
          type="search"
          aria-label="Search conversations"
          placeholder="Search titles and messages"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          className="h-9 flex-1 bg-transparent text-sm outline-none focus-visible:outline-none"
        />
      </label>
      {error && (
        <p role="alert" className="rounded-md border border-amber-200 bg-amber-50 px-3 py-2 text-sm text-amber-900">
          {error}
        </p>
      )}
      {loading && entries.length === 0 && (
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Spinner />
          Loading history...
        </p>
      )}
      {!loading && !error && entries.length === 0 && (
        <p className="py-8 text-center text-sm text-muted-foreground">
          {search.trim() ? 'No conversation matches this search.' : 'No conversations yet. Start a chat and it will appear here.'}
        </p>
      )}
      <ul className="space-y-2">
        {entries.map((entry, index) => (
          <SessionRow
            key={entry.id || `no-id-${index}`}
            entry={entry}
            busy={busyId === entry.id}
            onDelete={(id) => void remove(id)}
            onRename={rename}
          />
        ))}
      </ul>
    </div>
  )
}
