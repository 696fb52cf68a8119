import { RefreshCw } from 'lucide-react'
import { useRef, useState, type Dispatch, type SetStateAction } from 'react'
import { Button } from '../ui/Button'
import { SettingsSection } from './SettingsSection'
import { loadAuditEntries, type AuditEntry } from './settings-load'
import { auditActionText, auditFailed, errorText, failure, type Banner } from './settings-rules'

function entryTime(entry: AuditEntry): string {
  const stamp = entry.occurred_at || entry.createdAt
  const time = stamp ? new Date(stamp) : null
  return time && !Number.isNaN(time.getTime()) ? time.toLocaleString() : ''
}

interface ActionLogSectionProps {
  entries: AuditEntry[]
  /** Sets the page's banner, or changes it from its current value. */
  onBanner: Dispatch<SetStateAction<Banner | null>>
}

export function ActionLogSection({ entries: initial, onBanner }: ActionLogSectionProps) {
  const [entries, setEntries] = useState(initial)
  const [loading, setLoading] = useState(false)
  /** The banner of this section's last failed refresh: a refresh that succeeds takes it away. */
  const failed = useRef<Banner | null>(null)

  const refresh = async () => {
    setLoading(true)
    try {
      setEntries(await loadAuditEntries())
      const stale = failed.current
      failed.current = null
      onBanner((current) => (current !== null && current === stale ? null : current))
    } catch (error) {
      const banner = failure(errorText(error, 'Could not load the agent action log'))
      failed.current = banner
      onBanner(banner)
    } finally {
      setLoading(false)
    }
  }

  const refreshButton = (
    <Button variant="outline" size="sm" disabled={loading} onClick={() => void refresh()}>
      <RefreshCw aria-hidden="true" className={`size-4 ${loading ? 'animate-spin' : ''}`} />
      Refresh
    </Button>
  )

  return (
    <SettingsSection title="Agent action log" aside={refreshButton}>
      <p className="text-sm text-muted-foreground">Recent imports, knowledge indexing, integration syncs, and report changes. Secret values are redacted.</p>
      {entries.length === 0 ? (
        <p className="text-sm text-muted-foreground">No agent actions recorded yet.</p>
      ) : (
        <ul aria-label="Agent actions" className="divide-y divide-border">
          {entries.map((entry, index) => {
            const status = entry.status || 'completed'
            return (
              <li key={entry.id ?? index} className="flex items-start justify-between gap-3 py-2">
                <div className="min-w-0">
                  <p className="text-sm font-medium">
                    {auditActionText(entry.action)} · {entry.resource || 'workspace'}
                  </p>
                  <p className="text-xs text-muted-foreground">{entry.summary || 'Completed'}</p>
                </div>
                <div className="shrink-0 text-right">
                  <span className={`rounded-full px-2 py-0.5 text-xs ${auditFailed(status) ? 'bg-red-100 text-red-700' : 'bg-green-100 text-green-700'}`}>
                    {status}
                  </span>
                  <p className="mt-1 text-xs text-muted-foreground">{entryTime(entry)}</p>
                </div>
              </li>
            )
          })}
        </ul>
      )}
    </SettingsSection>
  )
}
