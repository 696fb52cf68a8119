import { retryingLoader } from '../core/retrying-loader'
import { sheetCell } from './spreadsheet-cells'

/** The spreadsheet library is a chunk of its own, fetched the first time a workbook is written. */
const loadSpreadsheetLibrary = retryingLoader(() => import('@e965/xlsx'))

/** One sheet of a workbook: its name, a header row and rows of cells (numbers, text, or nothing). */
export interface SheetData {
  name: string
  columns: readonly string[]
  rows: readonly (readonly unknown[])[]
}

export const XLSX_MIME_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'

const MAX_SHEET_NAME = 31
const MAX_COLUMN_WIDTH = 60

/** Sheet names as spreadsheets accept them: no []:*?/\, at most 31 characters, each used once. */
export function sheetNames(names: readonly string[]): string[] {
  const used = new Set<string>()
  return names.map((name) => {
    const base = name.replace(/[[\]:*?/\\]/g, ' ').replace(/\s+/g, ' ').replace(/^'+|'+$/g, '').trim() || 'Sheet'
    let candidate = base.slice(0, MAX_SHEET_NAME)
    for (let copy = 2; used.has(candidate.toLowerCase()); copy += 1) {
      const suffix = ` (${copy})`
      candidate = base.slice(0, MAX_SHEET_NAME - suffix.length) + suffix
    }
    used.add(candidate.toLowerCase())
    return candidate
  })
}

/**
 * An .xlsx workbook of the given sheets: each a header row of text, then the cells as
 * `sheetCell` reads them (numbers and dates typed, everything else text, never a formula).
 */
export async function xlsxWorkbook(sheets: readonly SheetData[]): Promise<Uint8Array<ArrayBuffer>> {
  const { utils, write } = await loadSpreadsheetLibrary()
  type CellObject = import('@e965/xlsx').CellObject
  const book = utils.book_new()
  const names = sheetNames(sheets.map((sheet) => sheet.name))
  sheets.forEach((data, index) => {
    const sheet: import('@e965/xlsx').WorkSheet = {}
    const widths = data.columns.map((column) => column.length)
    data.columns.forEach((column, columnIndex) => {
      sheet[utils.encode_cell({ r: 0, c: columnIndex })] = { t: 's', v: column } satisfies CellObject
    })
    data.rows.forEach((row, rowIndex) => {
      data.columns.forEach((_column, columnIndex) => {
        const cell = sheetCell(row[columnIndex])
        if (cell.kind === 'empty') return
        const address = utils.encode_cell({ r: rowIndex + 1, c: columnIndex })
        if (cell.kind === 'text') sheet[address] = { t: 's', v: cell.value } satisfies CellObject
        else if (cell.kind === 'date') sheet[address] = { t: 'n', v: cell.serial, z: cell.format } satisfies CellObject
        else sheet[address] = { t: 'n', v: cell.value, ...(cell.format ? { z: cell.format } : {}) } satisfies CellObject
        const shown = cell.kind === 'text' ? cell.value.length : cell.kind === 'date' ? cell.format.length : String(cell.value).length + 2
        widths[columnIndex] = Math.max(widths[columnIndex], shown)
      })
    })
    const lastColumn = Math.max(0, data.columns.length - 1)
    sheet['!ref'] = utils.encode_range({ s: { r: 0, c: 0 }, e: { r: data.rows.length, c: lastColumn } })
    sheet['!cols'] = widths.map((width) => ({ wch: Math.min(MAX_COLUMN_WIDTH, width + 2) }))
    if (data.columns.length > 0) sheet['!autofilter'] = { ref: sheet['!ref'] }
    utils.book_append_sheet(book, sheet, names[index])
  })
  const bytes = write(book, { type: 'array', bookType: 'xlsx', compression: true }) as ArrayBuffer
  return new Uint8Array(bytes)
}
