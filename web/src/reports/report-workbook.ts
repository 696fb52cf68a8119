import { isRecord } from '../core/json-record'
import type { SheetData } from '../ui/xlsx-workbook'
import { markdownTables } from './answer-tables'
import { chooseChart } from './chart-choice'
import { displayText, firstPresent, type Report, type ReportComponent } from './report-types'
import { isRawRecordChart, tableCells } from './rich-result'

function listRows(label: string, entries: unknown, keys: readonly string[]): string[][] {
  if (!Array.isArray(entries)) return []
  return entries.map((entry) => [label, typeof entry === 'string' ? entry : isRecord(entry) ? displayText(firstPresent(entry, keys)) || JSON.stringify(entry) : JSON.stringify(entry)])
}

function componentSheet(component: ReportComponent): SheetData | undefined {
  if (component.type === 'table' && Array.isArray(component.columns)) {
    const { columns, rows } = tableCells(component, '')
    return { name: displayText(component.title) || 'Details', columns, rows }
  }
  if (component.type === 'chart' && !isRawRecordChart(component)) {
    const choice = chooseChart(component)
    return { name: choice.title, columns: ['Label', 'Value'], rows: choice.points.map((point) => [point.label, point.value]) }
  }
  return undefined
}

/**
 * A report as workbook sheets: "Summary" (title, period, creation time, summary, each metric's
 * value, key insights and next steps), then a sheet per table and per chart's points. A report saved
 * as Markdown gives its tables.
 */
export function reportSheets(report: Report): SheetData[] {
  const summary: unknown[][] = [
    ['Title', report.title],
    ['Period', report.period],
    ['Created', report.createdAt],
  ]
  const body = report.body
  if (!body) {
    const tables = markdownTables(report.content).map((table, index) => ({ name: `Table ${index + 1}`, ...table }))
    return [{ name: 'Summary', columns: ['Item', 'Value'], rows: summary }, ...tables]
  }
  const components = Array.isArray(body.components) ? body.components.filter(isRecord) : []
  const summaryText = displayText(body.summary)
  if (summaryText) summary.push(['Summary', summaryText])
  for (const metric of components.filter((component) => component.type === 'metric')) {
    summary.push([displayText(metric.title) || 'Metric', firstPresent(metric, ['value']) ?? ''])
  }
  summary.push(...listRows('Key insight', body.insights, ['title', 'description']))
  summary.push(...listRows('Next step', body.recommendations, ['text', 'title']))
  const sheets = components.flatMap((component) => componentSheet(component) ?? [])
  return [{ name: 'Summary', columns: ['Item', 'Value'], rows: summary }, ...sheets]
}
