import { Check, Pencil, Trash2, TriangleAlert } from 'lucide-react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { Spinner } from '../ui/Spinner'
import { integrationSummaryLine, type ActionResult } from './integration-actions'
import { endpointsOf } from './integration-config'
import type { IntegrationConfig } from './integration-types'

export type IntegrationAction = 'test' | 'fetch' | 'sync'

/** Work under way on one integration: one of its actions, or a change of the record itself. */
export type IntegrationWork = IntegrationAction | 'toggle' | 'delete'

interface IntegrationCardProps {
  record: IntegrationConfig
  /** Work under way on this integration, if any. */
  busy: IntegrationWork | null
  result: ActionResult | null
  onAction: (action: IntegrationAction) => void
  onEdit: () => void
  onToggle: () => void
  onDelete: () => void
}

const ACTIONS: { action: IntegrationAction; label: string; title: string }[] = [
  { action: 'test', label: 'Test', title: 'Test the external HTTPS connection' },
  { action: 'fetch', label: 'Fetch', title: 'Fetch records from the external integration' },
  { action: 'sync', label: 'Sync', title: 'Sync to knowledge base' },
]

/** One configured integration with its actions and the result of the last one. */
export function IntegrationCard({ record, busy: busyWork, result, onAction, onEdit, onToggle, onDelete }: IntegrationCardProps) {
  const name = record.name || 'Untitled integration'
  const enabled = record.enabled !== false
  const busy = busyWork !== null
  const endpoints = endpointsOf(record)
  return (
    <Card className="space-y-3 p-4" aria-label={name} role="article">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <div className="flex items-center gap-2">
            <h2 className="font-semibold">{name}</h2>
            <span className="rounded-full border border-border px-2 py-0.5 text-xs">{enabled ? 'enabled' : 'disabled'}</span>
          </div>
          <p className="text-sm text-muted-foreground">{integrationSummaryLine(record)}</p>
        </div>
        <div className="flex flex-wrap items-center gap-1">
          {ACTIONS.map(({ action, label, title }) => (
            <Button
              key={action}
              variant="outline"
              size="sm"
              title={title}
              disabled={busy || endpoints.length === 0}
              onClick={() => onAction(action)}
            >
              {busyWork === action && <Spinner />}
              {label}
            </Button>
          ))}
          <Button variant="ghost" size="icon" title="Edit" aria-label="Edit" onClick={onEdit}>
            <Pencil className="size-4" aria-hidden />
          </Button>
          <Button variant="outline" size="sm" disabled={busy} onClick={onToggle}>
            {enabled ? 'Disable' : 'Enable'}
          </Button>
          <Button variant="ghost" size="icon" title="Delete" aria-label="Delete" disabled={busy} onClick={onDelete}>
            <Trash2 className="size-4" aria-hidden />
          </Button>
        </div>
      </div>
      {endpoints.length > 0 && (
        <ul className="flex flex-wrap gap-1">
          {endpoints.map((endpoint) => (
            <li key={endpoint.id} className="rounded-md bg-muted px-2 py-0.5 text-xs">
              {`${endpoint.label || endpoint.dataUrl || 'endpoint'} · ${endpoint.method}`}
            </li>
          ))}
        </ul>
      )}
      {result && (
        <p role="status" className={`flex items-start gap-2 text-sm ${result.ok ? 'text-green-700' : 'text-destructive'}`}>
          {result.ok ? <Check className="mt-0.5 size-4 shrink-0" aria-hidden /> : <TriangleAlert className="mt-0.5 size-4 shrink-0" aria-hidden />}
          <span>{result.text}</span>
        </p>
      )}
    </Card>
  )
}
