import { detectDelimiter, parseCsv } from './csv'
import { isExcelFileName } from './file-kinds'
import { readFirstSheet } from './spreadsheet-reader'

/** A parsed file: header names in column order and one object per data row. */
export interface ParsedTable {
  headers: string[]
  rows: Record<string, string>[]
}

/** A parsed file with its data rows kept as cell arrays, for readers that walk columns. */
export interface CellTable {
  headers: string[]
  /** Data rows; a row may be shorter or longer than the header row. */
  cells: readonly (readonly unknown[])[]
}

const cellText = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

/** Header names from the first row; an empty header cell at position n becomes "column_n". */
export function headersOf(firstRow: readonly unknown[] | undefined): string[] {
  return (firstRow ?? []).map((cell, index) => {
    const text = cellText(cell)
    return text === '' ? `column_${index + 1}` : text
  })
}

/**
 * Sets a member as the object's own, whatever its name: a plain assignment to "__proto__" would
 * change the prototype (or do nothing) instead of keeping the column.
 */
export function setOwnMember(object: Record<string, string>, name: string, value: string): void {
  Object.defineProperty(object, name, { value, enumerable: true, writable: true, configurable: true })
}

/** The text of each header's cell in a row: empty when the row is short, extra cells dropped; a repeated header keeps the later column. */
export function rowObject(headers: readonly string[], row: readonly unknown[]): Record<string, string> {
  const object: Record<string, string> = {}
  for (let column = 0; column < headers.length; column += 1) setOwnMember(object, headers[column], cellText(row[column]))
  return object
}

/** A user file as the readers need it. */
export type UserFile = Blob & { readonly name: string }

async function readRows(file: UserFile): Promise<readonly (readonly unknown[])[]> {
  if (isExcelFileName(file.name)) return readFirstSheet(await file.arrayBuffer())
  const text = await file.text()
  return parseCsv(text, detectDelimiter(text))
}

/** Reads a CSV (UTF-8) or Excel file (first sheet) into its header row and data rows as cells. */
export async function readCellTable(file: UserFile): Promise<CellTable> {
  const rows = await readRows(file)
  return { headers: headersOf(rows[0]), cells: rows.length > 1 ? rows.slice(1) : [] }
}

/** Reads a CSV or Excel file into headers and one object per data row; fails when the file cannot be read. */
export async function parseTabularFile(file: UserFile): Promise<ParsedTable> {
  const { headers, cells } = await readCellTable(file)
  return { headers, rows: cells.map((row) => rowObject(headers, row)) }
}
