/** A table as header cells and body rows of text. */
export interface TableData {
  columns: readonly string[]
  rows: readonly (readonly string[])[]
}

/** Tab-separated lines for the clipboard, so the table pastes into a spreadsheet cell by cell. */
export function tableToTsv({ columns, rows }: TableData): string {
  const cell = (text: string) => text.replace(/[\t\r\n]+/g, ' ')
  return [columns, ...rows].map((row) => row.map(cell).join('\t')).join('\n')
}

/** RFC 4180 CSV: cells with a comma, quote or line break are quoted, quotes doubled; CRLF line ends. */
export function tableToCsv({ columns, rows }: TableData): string {
  const cell = (text: string) => (/[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text)
  return [columns, ...rows].map((row) => row.map(cell).join(',')).join('\r\n') + '\r\n'
}

/** Offers text as a file download. */
export function downloadText(fileName: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }))
  const link = document.createElement('a')
  link.href = url
  link.download = fileName
  document.body.append(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), 0)
}
