import { isRecord } from '../core/json-record'
import { displayText, firstPresent, type ReportSection, type StructuredResult } from './report-types'

const MAX_TABLE_ROWS = 100
const MAX_LIST_ENTRIES = 20

/** A body as given: text is parsed as JSON when it can be, else kept as Markdown. */
function parseBody(body: unknown): { markdown: string } | { value: unknown } {
  if (typeof body !== 'string') return { value: body }
  try {
    return { value: JSON.parse(body) as unknown }
  } catch {
    return { markdown: body }
  }
}

/** "| a | b |" — cells joined by a vertical bar, with a bar at both ends. */
function tableRow(cells: readonly string[]): string {
  return `| ${cells.join(' | ')} |`
}

function tableCell(value: unknown): string {
  if (value === undefined || value === null) return ''
  const text = typeof value === 'object' ? JSON.stringify(value) : String(value)
  return text.replace(/\|/g, '\\|')
}

function componentLines(component: Record<string, unknown>): string[] {
  const type = component.type
  const title = displayText(component.title)
  if (type === 'metric') {
    const value = component.value === undefined || component.value === null ? '—' : displayText(component.value) || JSON.stringify(component.value)
    return [`### ${title || 'Metric'}`, `**${value}**`, displayText(component.description), '']
  }
  if (type === 'text' || type === 'alert' || type === 'status') {
    const body = displayText(firstPresent(component, ['content', 'description', 'message']))
    return [`### ${title || (type === 'alert' ? 'Alert' : 'Finding')}`, body, '']
  }
  const names = component.columns
  if (type === 'table' && Array.isArray(names)) {
    const columns = names.map((column) => tableCell(column))
    const rows = Array.isArray(component.rows) ? component.rows.slice(0, MAX_TABLE_ROWS) : []
    return [
      `### ${title || 'Details'}`,
      tableRow(columns),
      tableRow(columns.map(() => '---')),
      ...rows.map((row) => {
        const record = isRecord(row) ? row : {}
        return tableRow(names.map((column) => tableCell(record[String(column)])))
      }),
      '',
    ]
  }
  return []
}

function listEntry(entry: unknown, keys: readonly string[]): string {
  if (typeof entry === 'string') return entry
  if (isRecord(entry)) {
    const text = displayText(firstPresent(entry, keys))
    if (text) return text
  }
  return JSON.stringify(entry)
}

function listSection(heading: string, entries: unknown, keys: readonly string[]): string[] {
  if (!Array.isArray(entries) || entries.length === 0) return []
  return [heading, ...entries.slice(0, MAX_LIST_ENTRIES).map((entry) => `- ${listEntry(entry, keys)}`), '']
}

/** The report body as an object when it is one (JSON text parsed); undefined for Markdown text and anything else. */
export function structuredBody(body: unknown): StructuredResult | undefined {
  const parsed = parseBody(body)
  return 'value' in parsed && isRecord(parsed.value) ? parsed.value : undefined
}

/**
 * A saved report body as sections in order: Markdown for the title and period, the summary, each
 * metric, note and table, the key insights and recommended next steps, with each chart as a section
 * of its own where it stands. A text body that is not JSON is taken as Markdown already.
 */
export function reportSections(body: unknown, fallbackTitle: string, fallbackPeriod: string): ReportSection[] {
  const parsed = parseBody(body)
  if ('markdown' in parsed) return [{ kind: 'markdown', text: parsed.markdown }]
  const report = parsed.value
  if (!isRecord(report)) return [{ kind: 'markdown', text: 'No report content was saved.' }]
  const sections: ReportSection[] = []
  let lines: string[] = [
    `# ${displayText(report.title) || fallbackTitle}`,
    '',
    `_${displayText(report.period) || fallbackPeriod}_`,
    '',
  ]
  const summary = displayText(report.summary)
  if (summary) lines.push(summary, '')
  if (Array.isArray(report.components)) {
    for (const component of report.components) {
      if (!isRecord(component)) continue
      if (component.type === 'chart') {
        sections.push({ kind: 'markdown', text: lines.join('\n') }, { kind: 'chart', chart: component })
        lines = []
      } else {
        lines.push(...componentLines(component))
      }
    }
  }
  lines.push(...listSection('## Key insights', report.insights, ['title', 'description']))
  lines.push(...listSection('## Recommended next steps', report.recommendations, ['text', 'title']))
  sections.push({ kind: 'markdown', text: lines.join('\n') })
  return sections
    .map((section) => (section.kind === 'markdown' ? { ...section, text: section.text.trim() } : section))
    .filter((section) => section.kind === 'chart' || section.text !== '')
}

/**
 * A saved report body as Markdown: a title and period, the summary, each metric, note and table
 * (charts have no text form), then key insights and recommended next steps. A text body that is not
 * JSON is taken as Markdown already.
 */
export function reportToMarkdown(body: unknown, fallbackTitle: string, fallbackPeriod: string): string {
  return sectionsMarkdown(reportSections(body, fallbackTitle, fallbackPeriod))
}

/** The Markdown sections joined as one text; charts have no text form. */
export function sectionsMarkdown(sections: readonly ReportSection[]): string {
  return sections.flatMap((section) => (section.kind === 'markdown' ? [section.text] : [])).join('\n\n')
}
