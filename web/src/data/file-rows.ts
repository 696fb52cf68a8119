import { CsvRowReader, detectDelimiter } from './csv'
import { TableProfiler, type DatasetProfile } from './dataset-profile'
import { isExcelFileName, stripExtension } from './file-kinds'
import { encodeRowBatch, type EncodedRowBatch } from './row-batch-body'
import { readFirstSheet } from './spreadsheet-reader'
import { headersOf, type UserFile } from './tabular-file'

/**
 * Bytes of a CSV file decoded at a time: the reader never holds more of the file's text than this and
 * one unfinished row. Small enough that the rows of a slice are gone before the next garbage
 * collection moves them, which keeps reading several times faster than with slices of megabytes.
 */
const SLICE_BYTES = 512 * 1024

type Rows = readonly (readonly unknown[])[]

/** A CSV file's rows in pieces, read slice by slice (UTF-8, a byte-order mark dropped). */
async function* csvRowPieces(file: UserFile): AsyncGenerator<Rows> {
  const decoder = new TextDecoder('utf-8')
  let reader: CsvRowReader | undefined
  for (let start = 0; start < file.size; start += SLICE_BYTES) {
    const bytes = new Uint8Array(await file.slice(start, start + SLICE_BYTES).arrayBuffer())
    const text = decoder.decode(bytes, { stream: start + SLICE_BYTES < file.size })
    reader ??= new CsvRowReader(detectDelimiter(text))
    const rows = reader.push(text)
    if (rows.length > 0) yield rows
  }
  const rest = reader?.end() ?? []
  if (rest.length > 0) yield rest
}

/** A file's rows in pieces, the header row first: CSV as a stream, a workbook's first sheet at once. */
async function* rowPieces(file: UserFile): AsyncGenerator<Rows> {
  if (isExcelFileName(file.name)) yield await readFirstSheet(await file.arrayBuffer())
  else yield* csvRowPieces(file)
}

/** A file's header names and its data rows in pieces, in order. */
async function* headedRows(file: UserFile): AsyncGenerator<{ headers: string[]; rows: Rows }> {
  let headers: string[] | undefined
  for await (const piece of rowPieces(file)) {
    if (headers === undefined) {
      headers = headersOf(piece[0])
      yield { headers, rows: piece.slice(1) }
    } else yield { headers, rows: piece }
  }
}

/** Profiles a CSV or Excel file as it is read, so that only a slice of it is held at a time. */
export async function profileFileStreaming(file: UserFile): Promise<DatasetProfile> {
  let profiler: TableProfiler | undefined
  for await (const { headers, rows } of headedRows(file)) {
    profiler ??= new TableProfiler(headers)
    profiler.addRows(rows)
  }
  return (profiler ?? new TableProfiler([])).result(stripExtension(file.name))
}

const cellText = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

/** A row that already is `columns` texts, as nearly every row of a CSV file is. */
function isTextRow(row: readonly unknown[], columns: number): row is string[] {
  if (row.length !== columns) return false
  for (const cell of row) if (typeof cell !== 'string') return false
  return true
}

/** The texts of a row's first `columns` cells, a short row filled with empty texts. */
function rowTexts(row: readonly unknown[], columns: number): string[] {
  const cells = new Array<string>(columns)
  for (let column = 0; column < columns; column += 1) cells[column] = cellText(row[column])
  return cells
}

/** A file's data rows in batches of at most `batchSize`, each row as the texts of its first `columns` cells. */
async function* rowBatches(file: UserFile, columns: number, batchSize: number): AsyncGenerator<string[][]> {
  let batch: string[][] = []
  for await (const { rows } of headedRows(file)) {
    for (const row of rows) {
      batch.push(isTextRow(row, columns) ? row : rowTexts(row, columns))
      if (batch.length === batchSize) {
        yield batch
        batch = []
      }
    }
  }
  if (batch.length > 0) yield batch
}

/**
 * Hands each item to `send` only once `send` has finished with the one before, making the next item
 * meanwhile: at most one waits beside the one being sent. A failing `send` stops the making.
 */
async function sendInTurn<T>(items: AsyncIterable<T>, send: (item: T) => Promise<void>): Promise<void> {
  let sending: Promise<void> = Promise.resolve()
  for await (const item of items) {
    await sending
    sending = send(item)
    // Seen as handled now; the failure itself is raised by the next await of `sending`.
    sending.catch(() => undefined)
  }
  await sending
}

/**
 * Reads a file's data rows in batches of at most `batchSize`, each row as the texts of its first
 * `columns` cells (a short row filled with empty texts). While `send` works on one batch the next
 * is read, and it is handed over only once `send` has finished. Returns the number of rows read; a
 * failing `send` stops the reading.
 */
export async function readFileRowBatches(file: UserFile, columns: number, batchSize: number, send: (rows: string[][]) => Promise<void>): Promise<number> {
  let total = 0
  await sendInTurn(rowBatches(file, columns, batchSize), (rows) => {
    total += rows.length
    return send(rows)
  })
  return total
}

async function* encodedRowBatches(file: UserFile, columns: number, batchSize: number): AsyncGenerator<EncodedRowBatch> {
  for await (const rows of rowBatches(file, columns, batchSize)) yield* encodeRowBatch(rows)
}

/**
 * Reads a file's data rows as `readFileRowBatches` does, each batch as the request body that carries
 * it (a batch too large for one body becomes several), the next one read and encoded while `send`
 * works on the last.
 */
export async function readEncodedRowBatches(
  file: UserFile,
  columns: number,
  batchSize: number,
  send: (batch: EncodedRowBatch) => Promise<void>,
): Promise<number> {
  let total = 0
  await sendInTurn(encodedRowBatches(file, columns, batchSize), (batch) => {
    total += batch.rows
    return send(batch)
  })
  return total
}
