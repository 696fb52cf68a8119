import { inertCellText } from './spreadsheet-cells'

/** A table as header cells and body rows of text. */
export interface TableData {
  columns: readonly string[]
  rows: readonly (readonly string[])[]
}

/**
 * Tab-separated lines for the clipboard, so the table pastes into a spreadsheet cell by cell; cells
 * that would start a formula are kept as text.
 */
export function tableToTsv({ columns, rows }: TableData): string {
  const cell = (text: string) => inertCellText(text.replace(/[\t\r\n]+/g, ' '))
  return [columns, ...rows].map((row) => row.map(cell).join('\t')).join('\n')
}

/**
 * RFC 4180 CSV: cells with a comma, quote or line break are quoted, quotes doubled; CRLF line ends.
 * Cells that would start a formula are kept as text.
 */
export function tableToCsv({ columns, rows }: TableData): string {
  const quoted = (text: string) => (/[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text)
  const cell = (text: string) => quoted(inertCellText(text))
  return [columns, ...rows].map((row) => row.map(cell).join(',')).join('\r\n') + '\r\n'
}

/** Offers text or bytes as a file download. */
export function downloadFile(fileName: string, text: string | Uint8Array<ArrayBuffer>, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }))
  const link = document.createElement('a')
  link.href = url
  link.download = fileName
  document.body.append(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), 0)
}
