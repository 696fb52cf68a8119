import { useMemo } from 'react'
import { MarkdownText } from '../ui/MarkdownText'
import { isShownInAnswer } from './answer-tables'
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
      {description && <MarkdownText blocks={[description]} className="text-xs text-muted-foreground" />}
    </div>
  )
}

function Note({ note }: { note: ReportComponent }) {
  const title = displayText(note.title)
  const tone = note.type === 'alert' ? 'border-amber-200 bg-amber-50' : 'border-border'
  const body = noteBody(note)
  return (
    <div className={`rounded-lg border p-3 text-sm ${tone}`}>
      {title && <div className="font-medium">{title}</div>}
      {body ? <MarkdownText blocks={[body]} className="text-muted-foreground" /> : <div className="text-muted-foreground">{noteItems(note)}</div>}
    </div>
  )
}

/**
 * Figures, notes, charts and tables of an agent's structured result; nothing when it has none of them.
 * The summary and notes are Markdown, as the answer is; a table the answer's own Markdown already
 * shows (`answerMarkdown`) is not shown again.
 */
export function RichResultPanel({ result, answerMarkdown = '' }: { result: StructuredResult; answerMarkdown?: string }) {
  const groups = useMemo(() => {
    const all = groupRichResult(result)
    return { ...all, tables: all.tables.filter((table) => !isShownInAnswer(table, answerMarkdown)) }
  }, [result, answerMarkdown])
  if (!hasRichContent(groups)) return null
  const title = displayText(result.title)
  const summary = displayText(result.summary)
  return (
    <section aria-label="Structured result" className="space-y-3 rounded-xl border border-border bg-background p-3">
      {title && <h3 className="text-sm font-semibold">{title}</h3>}
      {summary && <MarkdownText blocks={[summary]} className="text-muted-foreground" />}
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
