import { isRecord } from '../core/json-record'
import { chooseChart } from './chart-choice'
import { drawChart, formatNumber } from './chart-drawing'
import { reportTime } from './report-records'
import { displayText, firstPresent, type Report, type ReportComponent } from './report-types'
import { isRawRecordChart, noteItems, tableCells } from './rich-result'
import { escapeMarkup, svgMarkup } from './svg-node'

/** Width of the charts in the file, in pixels: an A4 page's text width at 96 dpi. */
const CHART_WIDTH = 680
/** A table in the file holds at most this many rows; the note under it says how many were left out. */
const MAX_TABLE_ROWS = 1000
const MAX_LIST_ENTRIES = 20

const STYLE = `
*{box-sizing:border-box}
body{font:14px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#0f172a;max-width:760px;margin:2rem auto;padding:0 1rem}
h1{font-size:1.6rem;margin:0 0 .25rem}h2{font-size:1.2rem;margin:1.5rem 0 .5rem}h3{font-size:1rem;margin:1.25rem 0 .5rem}
.meta{color:#64748b;margin:0 0 1rem}
.metrics{display:grid;grid-template-columns:repeat(auto-fill,minmax(160px,1fr));gap:.5rem;margin:1rem 0}
.metric{border:1px solid #e2e8f0;border-radius:8px;padding:.5rem .75rem}.metric .label{color:#64748b;font-size:.8rem}.metric .value{font-size:1.2rem;font-weight:600}
.note{border:1px solid #e2e8f0;border-radius:8px;padding:.5rem .75rem;margin:.75rem 0}.note.alert{border-color:#fcd34d;background:#fffbeb}
.note h3{margin:0 0 .25rem}.note p{margin:0}
table{border-collapse:collapse;width:100%;font-size:.85rem;margin:.5rem 0}th,td{border:1px solid #cbd5e1;padding:.25rem .5rem;text-align:left}th{background:#f1f5f9}
figure{margin:1rem 0;break-inside:avoid;page-break-inside:avoid}figcaption{font-weight:600;margin-bottom:.5rem}
svg{max-width:100%;height:auto}
.chart-line{stroke:#2563eb}.chart-point{fill:#fff;stroke:#2563eb;stroke-width:2}.chart-grid{stroke:#e2e8f0}.chart-axis{stroke:#94a3b8}
.chart-label{fill:#475569}.chart-value{fill:#0f172a}.chart-track{fill:#f1f5f9}.chart-bar{fill:#2563eb}
details summary{cursor:pointer;color:#2563eb;font-size:.85rem}
pre{white-space:pre-wrap;font:inherit}
.cut{color:#64748b;font-size:.8rem}
@media print{body{margin:0;max-width:none}details:not([open]){display:none}h2,h3{break-after:avoid;page-break-after:avoid}tr{break-inside:avoid}}
@page{margin:18mm}
`

const text = (value: unknown) => escapeMarkup(displayText(value))

function tableHtml(columns: readonly string[], rows: readonly (readonly string[])[]): string {
  const head = `<tr>${columns.map((column) => `<th>${escapeMarkup(column)}</th>`).join('')}</tr>`
  const body = rows.map((row) => `<tr>${row.map((cell) => `<td>${escapeMarkup(cell)}</td>`).join('')}</tr>`).join('')
  return `<table><thead>${head}</thead><tbody>${body}</tbody></table>`
}

function chartHtml(component: ReportComponent): string {
  const choice = chooseChart(component)
  const data = tableHtml(['Label', 'Value'], choice.points.map((point) => [point.label, formatNumber(point.value)]))
  return `<figure><figcaption>${escapeMarkup(choice.title)}</figcaption>${svgMarkup(drawChart(choice, CHART_WIDTH).node)}<details><summary>Data</summary>${data}</details></figure>`
}

function metricHtml(metric: ReportComponent): string {
  const description = displayText(metric.description)
  return `<div class="metric"><div class="label">${text(metric.title) || 'Metric'}</div><div class="value">${text(metric.value) || '—'}</div>${description ? `<div class="label">${escapeMarkup(description)}</div>` : ''}</div>`
}

function noteHtml(note: ReportComponent): string {
  const title = displayText(note.title) || (note.type === 'alert' ? 'Alert' : 'Finding')
  const body = displayText(firstPresent(note, ['content', 'description', 'message'])) || noteItems(note)
  return `<section class="note${note.type === 'alert' ? ' alert' : ''}"><h3>${escapeMarkup(title)}</h3><p>${escapeMarkup(body)}</p></section>`
}

function componentHtml(component: ReportComponent): string {
  if (component.type === 'text' || component.type === 'status' || component.type === 'alert') return noteHtml(component)
  if (component.type === 'chart') return isRawRecordChart(component) ? '' : chartHtml(component)
  if (component.type === 'table' && Array.isArray(component.columns)) {
    const { columns, rows } = tableCells(component, '')
    const cut = rows.length > MAX_TABLE_ROWS ? `<p class="cut">The first ${MAX_TABLE_ROWS} of ${rows.length} rows.</p>` : ''
    return `<h3>${text(component.title) || 'Details'}</h3>${tableHtml(columns, rows.slice(0, MAX_TABLE_ROWS))}${cut}`
  }
  return ''
}

/** The components in order, with each run of metrics as one row of tiles. */
function componentsHtml(components: readonly ReportComponent[]): string {
  const parts: string[] = []
  let metrics: string[] = []
  const flush = () => {
    if (metrics.length > 0) parts.push(`<div class="metrics">${metrics.join('')}</div>`)
    metrics = []
  }
  for (const component of components) {
    if (component.type === 'metric') {
      metrics.push(metricHtml(component))
      continue
    }
    flush()
    parts.push(componentHtml(component))
  }
  flush()
  return parts.join('\n')
}

function listHtml(heading: string, entries: unknown, keys: readonly string[]): string {
  if (!Array.isArray(entries) || entries.length === 0) return ''
  const items = entries.slice(0, MAX_LIST_ENTRIES).map((entry) => {
    const shown = typeof entry === 'string' ? entry : isRecord(entry) ? displayText(firstPresent(entry, keys)) || JSON.stringify(entry) : JSON.stringify(entry)
    return `<li>${escapeMarkup(shown)}</li>`
  })
  return `<h2>${heading}</h2><ul>${items.join('')}</ul>`
}

/**
 * The report as one self-contained HTML file for reading, sharing and printing: its own styles, the
 * charts inline as SVG, no scripts and nothing fetched from elsewhere; every text is escaped. A report
 * saved as Markdown keeps its text as written.
 */
export function reportToHtml(report: Report): string {
  const meta = [reportTime(report), report.period].filter(Boolean).join(' · ')
  const body = report.body
  let main: string
  if (body) {
    const components = Array.isArray(body.components) ? body.components.filter(isRecord) : []
    const summary = displayText(body.summary)
    main = [
      summary ? `<p>${escapeMarkup(summary)}</p>` : '',
      componentsHtml(components),
      listHtml('Key insights', body.insights, ['title', 'description']),
      listHtml('Recommended next steps', body.recommendations, ['text', 'title']),
    ].join('\n')
  } else {
    main = `<pre>${escapeMarkup(report.content)}</pre>`
  }
  return [
    '<!DOCTYPE html>',
    '<html lang="en"><head><meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeMarkup(report.title)}</title>`,
    `<style>${STYLE}</style></head><body>`,
    `<h1>${escapeMarkup(displayText(body?.title) || report.title)}</h1>`,
    meta ? `<p class="meta">${escapeMarkup(meta)}</p>` : '',
    main,
    '</body></html>',
  ].join('\n')
}
