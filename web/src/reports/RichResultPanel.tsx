import { useMemo } from 'react'
import { RichChart } from './RichChart'
import { RichTable } from './RichTable'
import { displayText, type ReportComponent, type StructuredResult } from './report-types'
import { groupRichResult, hasRichContent, noteBody, noteItems } from './rich-result'

function MetricTile({ metric }: { metric: ReportComponent }) {
  const description = displayText(metric.description)
  return (
    <div className="rounded-lg border border-border bg-muted/40 p-3">
      <div className="text-xs text-muted-foreground">{displayText(metric.title)}</div>
      <div className="text-lg font-semibold tabular-nums">{displayText(metric.value) || '—'}</div>
      {description && <div className="text-xs text-muted-foreground">{description}</div>}
    </div>
  )
}

function Note({ note }: { note: ReportComponent }) {
  const title = displayText(note.title)
  const tone = note.type === 'alert' ? 'border-amber-200 bg-amber-50' : 'border-border'
  return (
    <div className={`rounded-lg border p-3 text-sm ${tone}`}>
      {title && <div className="font-medium">{title}</div>}
      <div className="text-muted-foreground">{noteBody(note) || noteItems(note)}</div>
    </div>
  )
}

/** Figures, notes, charts and tables of an agent's structured result; nothing when it has none of them. */
export function RichResultPanel({ result }: { result: StructuredResult }) {
  const groups = useMemo(() => groupRichResult(result), [result])
  if (!hasRichContent(groups)) return null
  const title = displayText(result.title)
  const summary = displayText(result.summary)
  return (
    <section aria-label="Structured result" className="space-y-3 rounded-xl border border-border bg-background p-3">
      {title && <h3 className="text-sm font-semibold">{title}</h3>}
      {summary && <p className="text-sm text-muted-foreground">{summary}</p>}
      {groups.metrics.length > 0 && (
        <div className="grid grid-cols-2 gap-2 lg:grid-cols-4">
          {groups.metrics.map((metric, index) => (
            <MetricTile key={index} metric={metric} />
          ))}
        </div>
      )}
      {groups.notes.map((note, index) => (
        <Note key={index} note={note} />
      ))}
      {groups.charts.map((chart, index) => (
        <RichChart key={index} chart={chart} />
      ))}
      {groups.tables.map((table, index) => (
        <RichTable key={index} table={table} />
      ))}
    </section>
  )
}
