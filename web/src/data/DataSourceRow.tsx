import { CheckCircle2, Clock, Database, ExternalLink, FileText, Plug, TriangleAlert, type LucideIcon } from 'lucide-react'
import { useRef, type ReactNode } from 'react'
import { portalUrl } from '../shell/portal'
import { Button } from '../ui/Button'
import { sourceDetailLine } from './data-page-rules'
import type { DataSource } from './integration-types'

const CATEGORY_ICONS: Record<string, LucideIcon> = { file: FileText, connected: Plug, knowledge: FileText }

function statusLook(status: string): { icon: LucideIcon | null; className: string } {
  if (status === 'error') return { icon: TriangleAlert, className: 'text-destructive' }
  if (status === 'pending') return { icon: Clock, className: 'text-amber-600' }
  if (status === 'disabled') return { icon: null, className: 'text-muted-foreground' }
  return { icon: CheckCircle2, className: 'text-green-700' }
}

function portalLink(source: DataSource): string {
  const path = '/data-sources'
  return portalUrl(source.integrationId ? `${path}/${encodeURIComponent(source.integrationId)}` : path)
}

/** What can be done with a source the service keeps as a dataset. */
export interface SourceRowActions {
  busy: boolean
  previewShown: boolean
  onPreview(): void
  onDelete(): void
  /** Files only: a new file replaces the source. */
  onReplace?(file: File): void
}

function ManageButtons({ source, actions }: { source: DataSource; actions: SourceRowActions }) {
  const chooser = useRef<HTMLInputElement>(null)
  const { onReplace } = actions
  return (
    <>
      <Button variant="outline" size="sm" aria-expanded={actions.previewShown} onClick={actions.onPreview}>
        {actions.previewShown ? 'Hide preview' : 'Preview'}
      </Button>
      {onReplace && (
        <>
          <Button variant="outline" size="sm" disabled={actions.busy} onClick={() => chooser.current?.click()}>
            Replace…
          </Button>
          <input
            ref={chooser}
            type="file"
            hidden
            accept=".csv,.xlsx,.xls"
            aria-label={`File to replace ${source.name}`}
            onChange={(event) => {
              const file = event.target.files?.[0]
              event.target.value = ''
              if (file) onReplace(file)
            }}
          />
        </>
      )}
      <Button variant="outline" size="sm" disabled={actions.busy} onClick={actions.onDelete}>
        Delete
      </Button>
    </>
  )
}

/** One source of the Data page with its badges, details, status, links and, for kept sources, its management. */
export function DataSourceRow({ source, onAsk, actions, children }: { source: DataSource; onAsk: () => void; actions?: SourceRowActions; children?: ReactNode }) {
  const Icon = CATEGORY_ICONS[source.category] ?? Database
  const status = statusLook(source.status)
  const StatusIcon = status.icon
  return (
    <li className="flex flex-wrap items-center gap-3 p-3" aria-label={source.name}>
      <Icon className="size-5 shrink-0 text-muted-foreground" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{source.name}</span>
          {(source.aiFeedEnabled || source.aiKnowledge) && (
            <span className="rounded bg-primary/10 px-1.5 text-xs text-primary" title={source.aiKnowledge ? 'Available to AI' : 'In AI Feed'}>
              AI
            </span>
          )}
          {source.structured && <span className="rounded bg-muted px-1.5 text-xs">Analytics</span>}
        </div>
        <p className="text-xs text-muted-foreground">{sourceDetailLine(source)}</p>
      </div>
      <span className={`inline-flex items-center gap-1 text-sm ${status.className}`}>
        {StatusIcon && <StatusIcon className="size-4" aria-hidden />}
        {source.status.charAt(0).toUpperCase() + source.status.slice(1)}
      </span>
      <Button variant="outline" size="sm" onClick={onAsk}>
        Ask about it
      </Button>
      {actions && <ManageButtons source={source} actions={actions} />}
      <a
        href={portalLink(source)}
        target="_blank"
        rel="noreferrer"
        title="Open source details in portal"
        aria-label="Open source details in portal"
        className="rounded-md p-2 hover:bg-accent"
      >
        <ExternalLink className="size-4" aria-hidden />
      </a>
      {children && <div className="basis-full">{children}</div>}
    </li>
  )
}
