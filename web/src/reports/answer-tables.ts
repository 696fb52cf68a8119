import type { TableData } from '../ui/table-export'
import { tableCells } from './rich-result'
import type { ReportComponent } from './report-types'

/** A Markdown table's delimiter row: cells of dashes with optional alignment colons. */
const DELIMITER_ROW = /^\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?$/

/** One table row's cells, trimmed, with Markdown escapes removed ("sales\_orders" -> "sales_orders"). */
function rowCells(line: string): string[] {
  const inner = line.trim().replace(/^\|/, '').replace(/(?<!\\)\|$/, '')
  return inner.split(/(?<!\\)\|/).map((cell) => cell.trim().replace(/\\(.)/g, '$1'))
}

/** Whether every column of the component is a column of the Markdown table (by name, any letter case). */
function coversColumns(header: readonly string[], columns: readonly string[]): boolean {
  const names = new Set(header.map((cell) => cell.toLowerCase()))
  return columns.every((column) => names.has(column.toLowerCase()))
}

/** Every table in a Markdown text: the row directly above a delimiter row is its header, the rows with a bar below it its body. */
export function markdownTables(markdown: string): TableData[] {
  const lines = markdown.split('\n')
  const tables: TableData[] = []
  for (let index = 1; index < lines.length; index += 1) {
    const header = lines[index - 1]
    if (!header.includes('|') || !DELIMITER_ROW.test(lines[index].trim())) continue
    const rows: string[][] = []
    while (index + 1 < lines.length && lines[index + 1].includes('|')) {
      index += 1
      rows.push(rowCells(lines[index]))
    }
    tables.push({ columns: rowCells(header), rows })
  }
  return tables
}

/** The header cells of every table in a Markdown text. */
export function markdownTableHeaders(markdown: string): string[][] {
  return markdownTables(markdown).map((table) => [...table.columns])
}

/** Whether the answer's Markdown already shows a table with all the columns of this table component. */
export function isShownInAnswer(table: ReportComponent, answerMarkdown: string): boolean {
  const { columns } = tableCells(table)
  return columns.length > 0 && markdownTableHeaders(answerMarkdown).some((header) => coversColumns(header, columns))
}
