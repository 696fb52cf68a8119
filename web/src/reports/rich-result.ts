import { isRecord } from '../core/json-record'
import { barLengths, chartPoints, MAX_CHART_POINTS, type ChartBar } from './chart-choice'
import { displayText, firstPresent, type ReportComponent, type StructuredResult } from './report-types'

const MAX_METRICS = 8
const MAX_NOTES = 4
export const TABLE_PREVIEW_ROWS = 5
const RAW_TABLE_ROWS = 50

/** Column names of the file import's raw-record tables. */
const RAW_COLUMNS = new Set(['headers', 'total rows', 'stored rows', 'record key', 'record_key', 'raw_data', 'note', 'label', 'data type'])
const ROW_LABEL = /row\s+\d/i
/** The file import's own summary notes ("all 300 rows stored", "Truncated. Showing ..."). */
const IMPORT_NOTE = /all \d+ rows stored|truncated\. showing/i

export interface RichGroups {
  metrics: ReportComponent[]
  notes: ReportComponent[]
  charts: ReportComponent[]
  tables: ReportComponent[]
}


function componentsOf(result: StructuredResult): ReportComponent[] {
  return Array.isArray(result.components) ? result.components.filter(isRecord) : []
}

function ofType(components: ReportComponent[], ...types: string[]): ReportComponent[] {
  return components.filter((component) => typeof component.type === 'string' && types.includes(component.type))
}

function rowsOf(component: ReportComponent): unknown[] {
  return Array.isArray(component.rows) ? component.rows : []
}

function pointsOf(component: ReportComponent): unknown[] {
  return Array.isArray(component.data) ? component.data : []
}

/** A note's text: content, else message, else description. */
export function noteBody(component: ReportComponent): string {
  return displayText(firstPresent(component, ['content', 'message', 'description']))
}

export function isRawRecordTable(component: ReportComponent): boolean {
  const columns = Array.isArray(component.columns) ? component.columns : []
  if (columns.some((column) => RAW_COLUMNS.has(String(column).toLowerCase()))) return true
  const rows = rowsOf(component)
  if (rows.length > RAW_TABLE_ROWS) return true
  return (
    rows.length > 0 &&
    rows.every((row) => isRecord(row) && ROW_LABEL.test(displayText(firstPresent(row, ['label', 'Label', 'name', 'Name']))))
  )
}

export function isRawRecordChart(component: ReportComponent): boolean {
  const points = pointsOf(component)
  return points.length > 0 && points.every((point) => isRecord(point) && ROW_LABEL.test(displayText(firstPresent(point, ['label', 'name', 'x']))))
}

/** What the panel shows of a structured result, by group. */
export function groupRichResult(result: StructuredResult): RichGroups {
  const components = componentsOf(result)
  return {
    metrics: ofType(components, 'metric').slice(0, MAX_METRICS),
    notes: ofType(components, 'text', 'status', 'alert')
      .filter((component) => !IMPORT_NOTE.test(noteBody(component)))
      .slice(0, MAX_NOTES),
    charts: ofType(components, 'chart').filter((component) => !isRawRecordChart(component)),
    tables: ofType(components, 'table').filter((component) => !isRawRecordTable(component)),
  }
}

export function hasRichContent(groups: RichGroups): boolean {
  return groups.metrics.length + groups.notes.length + groups.charts.length + groups.tables.length > 0
}

/** The first 12 points of a chart as bars scaled to the largest shown value. */
export function chartBars(component: ReportComponent): ChartBar[] {
  return barLengths(chartPoints(component).slice(0, MAX_CHART_POINTS))
}

/** A table component's columns and rows as text cells; missing cells read `missing` ("—" unless given). */
export function tableCells(component: ReportComponent, missing = '—'): { columns: string[]; rows: string[][] } {
  const columns = (Array.isArray(component.columns) ? component.columns : []).map((column) => String(column))
  const rows = rowsOf(component).map((row) => {
    const record = isRecord(row) ? row : {}
    return columns.map((column) => {
      const cell = record[column]
      if (cell === undefined || cell === null || cell === '') return missing
      return typeof cell === 'object' ? JSON.stringify(cell) : String(cell)
    })
  })
  return { columns, rows }
}

/** A note's line of items: "label: value" joined by " · ". */
export function noteItems(component: ReportComponent): string {
  const items = Array.isArray(component.items) ? component.items.filter(isRecord) : []
  return items
    .map((item) => `${displayText(firstPresent(item, ['label', 'name']))}: ${displayText(firstPresent(item, ['status', 'value']))}`)
    .join(' · ')
}
