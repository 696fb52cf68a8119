/** The CSV reader: delimiter detection and a quote-aware cell splitter. */

const CANDIDATES = [',', '\t', ';', '|'] as const

export type Delimiter = (typeof CANDIDATES)[number]

function firstNonBlankLine(text: string): string {
  let start = 0
  while (start <= text.length) {
    let end = text.indexOf('\n', start)
    if (end < 0) end = text.length
    const line = text.slice(start, end)
    if (line.trim() !== '') return line.endsWith('\r') ? line.slice(0, -1) : line
    start = end + 1
  }
  return ''
}

function occurrences(line: string, character: string): number {
  let count = 0
  for (let at = line.indexOf(character); at >= 0; at = line.indexOf(character, at + 1)) count += 1
  return count
}

/** The candidate that occurs most often in the first non-blank line; ties go to the earlier one; comma by default. */
export function detectDelimiter(text: string): Delimiter {
  const line = firstNonBlankLine(text)
  let best: Delimiter = ','
  let bestCount = 0
  for (const candidate of CANDIDATES) {
    const count = occurrences(line, candidate)
    if (count > bestCount) {
      best = candidate
      bestCount = count
    }
  }
  return best
}

const QUOTE = 34
const LINE_FEED = 10
const CARRIAGE_RETURN = 13

function isBlankRow(row: readonly string[]): boolean {
  for (const cell of row) if (cell.trim() !== '') return false
  return true
}

/** The longest row read, in characters: far above any real row, and a bound on what one row may hold. */
export const MAX_ROW_CHARS = 1024 * 1024

/** Raised for a row longer than MAX_ROW_CHARS, most often the rest of a file after a quote never closed. */
export class CsvRowTooLong extends Error {
  constructor(row: number) {
    super(`Row ${row.toLocaleString('en-US')} is longer than 1 MiB of text: the file may have a quote that is never closed.`)
    this.name = 'CsvRowTooLong'
  }
}

/** Rows read from a piece of CSV text, and how much of the text they used. */
interface CsvScan {
  rows: string[][]
  /** Offset just past the last complete row; the rest waits for more text unless the text was final. */
  consumed: number
}

/**
 * The quote-aware scanner behind `parseCsv` and `CsvRowReader`. With `final` false, a row is only
 * taken once its line feed is seen, so text that ends inside a row (or inside a quoted part) is left
 * unread for the next piece. `rowsBefore` rows came before the text (for the number of a row that
 * is too long).
 */
function scanCsv(text: string, delimiter: string, final: boolean, rowsBefore = 0): CsvScan {
  const rows: string[][] = []
  const separator = delimiter.charCodeAt(0)
  const length = text.length
  let row: string[] = []
  let cell = ''
  let cellStart = true
  let at = 0
  let rowStart = 0
  const boundRow = (end: number) => {
    if (end - rowStart > MAX_ROW_CHARS) throw new CsvRowTooLong(rowsBefore + rows.length + 1)
  }
  const unfinished = (): CsvScan => {
    boundRow(length)
    return { rows, consumed: rowStart }
  }
  const endRow = () => {
    boundRow(at)
    row.push(cell)
    if (!isBlankRow(row)) rows.push(row)
    row = []
    cell = ''
    cellStart = true
  }
  while (at < length) {
    if (at === rowStart) {
      // A whole line without quotes or carriage returns (but a final one), as nearly every line of
      // most files is, is split at once; any other line is read character by character below.
      const lineFeed = text.indexOf('\n', at)
      const end = lineFeed >= 0 ? lineFeed : length
      let line = lineFeed >= 0 || final ? text.slice(at, end) : '"'
      if (line.charCodeAt(line.length - 1) === CARRIAGE_RETURN) line = line.slice(0, -1)
      if (line.indexOf('"') < 0 && line.indexOf('\r') < 0) {
        at = end
        boundRow(at)
        const cells = line.split(delimiter)
        if (!isBlankRow(cells)) rows.push(cells)
        if (lineFeed >= 0) at += 1
        rowStart = at
        continue
      }
    }
    const code = text.charCodeAt(at)
    if (cellStart && code === QUOTE) {
      // Quoted part: runs to the lone closing quote; what follows joins the same cell.
      at += 1
      for (;;) {
        const close = text.indexOf('"', at)
        // Without the final text, a quote at the very end may still be the first of a doubled pair.
        if (!final && (close < 0 || close + 1 >= length)) return unfinished()
        if (close < 0) {
          cell += text.slice(at)
          at = length
          break
        }
        cell += text.slice(at, close)
        if (text.charCodeAt(close + 1) === QUOTE) {
          cell += '"'
          at = close + 2
        } else {
          at = close + 1
          break
        }
      }
      cellStart = false
      continue
    }
    if (code === separator) {
      row.push(cell)
      cell = ''
      cellStart = true
      at += 1
    } else if (code === LINE_FEED) {
      endRow()
      at += 1
      rowStart = at
    } else if (code === CARRIAGE_RETURN) {
      at += 1
    } else {
      // Plain run: everything up to the next delimiter, line break or carriage return.
      let end = at + 1
      while (end < length) {
        const next = text.charCodeAt(end)
        if (next === separator || next === LINE_FEED || next === CARRIAGE_RETURN) break
        end += 1
      }
      cell += text.slice(at, end)
      cellStart = false
      at = end
    }
  }
  if (!final) return unfinished()
  if (cell !== '' || row.length > 0) endRow()
  return { rows, consumed: length }
}

/**
 * Splits CSV text into rows of cells. A double quote at the start of a cell opens a quoted part,
 * in which two double quotes stand for one, and line breaks belong to the cell; a double quote
 * anywhere else in a cell is an ordinary character, so stray quotes such as `Monitor 27"` never
 * swallow the following lines. Carriage returns outside quotes are dropped; rows whose cells are
 * all blank are removed; a final line feed gives no extra row.
 */
export function parseCsv(text: string, delimiter = ','): string[][] {
  return scanCsv(text, delimiter, true).rows
}

/**
 * Reads CSV text that arrives in pieces (a file read as a stream) into the same rows `parseCsv`
 * gives for the whole text. Only the unfinished last row of a piece is kept between pieces, and a
 * row longer than MAX_ROW_CHARS raises CsvRowTooLong instead of growing without end.
 */
export class CsvRowReader {
  private rest = ''
  private rowsRead = 0
  private readonly delimiter: string

  constructor(delimiter: string) {
    this.delimiter = delimiter
  }

  /** The rows completed by `piece`. */
  push(piece: string): string[][] {
    const text = this.rest + piece
    const { rows, consumed } = scanCsv(text, this.delimiter, false, this.rowsRead)
    this.rest = text.slice(consumed)
    this.rowsRead += rows.length
    return rows
  }

  /** The rows left once the text has ended. */
  end(): string[][] {
    const rows = scanCsv(this.rest, this.delimiter, true, this.rowsRead).rows
    this.rest = ''
    this.rowsRead += rows.length
    return rows
  }
}
