import { stripExtension } from './file-kinds'
import { readCellTable, setOwnMember, type CellTable, type UserFile } from './tabular-file'
import { isBooleanValue, isDateValue, isNumberValue, parseDateValue, parseNumberValue } from './value-tests'

export type FieldKind = 'number' | 'date' | 'boolean' | 'text'

export interface TopValue {
  value: string
  count: number
}

/** The profile of one column. */
export interface FieldProfile {
  name: string
  kind: FieldKind
  distinct: number
  missing: number
  top: TopValue[]
  min?: number
  max?: number
  sum?: number
  mean?: number
  first?: string
  last?: string
}

/** The local profile of a spreadsheet. */
export interface DatasetProfile {
  sourceName: string
  rowCount: number
  headers: string[]
  fields: FieldProfile[]
  preview: Record<string, string>[]
}

/** Values looked at to decide a column's kind. */
const KIND_SAMPLE = 500
/** Share of the sample a kind's test must pass. */
const KIND_SHARE = 0.9
/** Values counted for `distinct` and `top`. */
const DISTINCT_WINDOW = 10_000
const TOP_VALUES = 5
const PREVIEW_ROWS = 5
const CELL_TEXT_LIMIT = 60

const clip = (text: string): string => (text.length > CELL_TEXT_LIMIT ? text.slice(0, CELL_TEXT_LIMIT) : text)

const isSpace = (code: number): boolean =>
  code <= 32 || code === 0xa0 || code === 0xfeff || (code >= 0x2000 && (code <= 0x200a || code === 0x2028 || code === 0x2029 || code === 0x202f || code === 0x205f || code === 0x3000))

/** The cell's text trimmed; most cells need no trimming and are returned as they are. */
function trimmedCell(cell: unknown): string {
  if (cell === undefined || cell === null) return ''
  const text = typeof cell === 'string' ? cell : String(cell)
  if (text.length === 0) return text
  return isSpace(text.charCodeAt(0)) || isSpace(text.charCodeAt(text.length - 1)) ? text.trim() : text
}

function kindOfValues(values: readonly string[]): FieldKind {
  let numbers = 0
  let dates = 0
  let booleans = 0
  for (const value of values) {
    if (isNumberValue(value)) numbers += 1
    if (isDateValue(value)) dates += 1
    if (isBooleanValue(value)) booleans += 1
  }
  const n = Math.max(values.length, 1)
  if (numbers / n >= KIND_SHARE) return 'number'
  if (dates / n >= KIND_SHARE) return 'date'
  if (booleans / n >= KIND_SHARE) return 'boolean'
  return 'text'
}

function topValues(counts: Map<string, number>): TopValue[] {
  // A stable sort keeps equal counts in the order of first appearance.
  return [...counts]
    .sort((a, b) => b[1] - a[1])
    .slice(0, TOP_VALUES)
    .map(([value, count]) => ({ value: clip(value), count }))
}

/** Running figures of a number column. */
class NumberFigures {
  private parsed = 0
  private min = Infinity
  private max = -Infinity
  private sum = 0

  add(value: string): void {
    const number = parseNumberValue(value)
    if (Number.isNaN(number)) return
    this.parsed += 1
    this.sum += number
    if (number < this.min) this.min = number
    if (number > this.max) this.max = number
  }

  result(): Pick<FieldProfile, 'min' | 'max' | 'sum' | 'mean'> {
    return this.parsed === 0 ? {} : { min: this.min, max: this.max, sum: this.sum, mean: this.sum / this.parsed }
  }
}

/** Earliest and latest text of a date column; among equal times the first met wins. */
class DateRange {
  private first: string | undefined
  private last: string | undefined
  private earliest = Infinity
  private latest = -Infinity

  add(value: string): void {
    const time = parseDateValue(value)
    if (Number.isNaN(time)) return
    if (time < this.earliest) {
      this.earliest = time
      this.first = value
    }
    if (time > this.latest) {
      this.latest = time
      this.last = value
    }
  }

  result(): Pick<FieldProfile, 'first' | 'last'> {
    return { ...(this.first === undefined ? {} : { first: this.first }), ...(this.last === undefined ? {} : { last: this.last }) }
  }
}

/**
 * Profiles one column as its cells arrive, row after row: the first 500 non-empty values wait until
 * they decide the kind, then every value adds to the empty count, the counts of the first 10,000
 * non-empty values and the kind's figures. Nothing else of the column is kept.
 */
class ColumnProfiler {
  private undecided: string[] | undefined = []
  private kind: FieldKind = 'text'
  private readonly counts = new Map<string, number>()
  private numbers: NumberFigures | undefined
  private dates: DateRange | undefined
  private missing = 0
  private kept = 0

  add(cell: unknown): void {
    const value = trimmedCell(cell)
    if (value === '') {
      this.missing += 1
      return
    }
    if (this.undecided) {
      this.undecided.push(value)
      if (this.undecided.length >= KIND_SAMPLE) this.decide()
      return
    }
    this.take(value)
  }

  result(name: string): FieldProfile {
    if (this.undecided) this.decide()
    const { kind, counts, missing } = this
    return { name, kind, distinct: counts.size, missing, top: topValues(counts), ...this.numbers?.result(), ...this.dates?.result() }
  }

  private decide(): void {
    const sample = this.undecided ?? []
    this.undecided = undefined
    this.kind = kindOfValues(sample)
    if (this.kind === 'number') this.numbers = new NumberFigures()
    if (this.kind === 'date') this.dates = new DateRange()
    for (const value of sample) this.take(value)
  }

  private take(value: string): void {
    if (this.kept < DISTINCT_WINDOW) this.counts.set(value, (this.counts.get(value) ?? 0) + 1)
    this.kept += 1
    this.numbers?.add(value)
    this.dates?.add(value)
  }
}

/** The column index behind each header: a repeated header reads the later column. */
function columnIndexes(headers: readonly string[]): number[] {
  const last = new Map<string, number>()
  headers.forEach((header, index) => last.set(header, index))
  return headers.map((header) => last.get(header)!)
}

function previewRow(headers: readonly string[], columns: readonly number[], row: readonly unknown[]): Record<string, string> {
  const object: Record<string, string> = {}
  headers.forEach((header, index) => {
    const cell = row[columns[index]]
    const text = cell === undefined || cell === null ? '' : String(cell)
    setOwnMember(object, header, text.length > CELL_TEXT_LIMIT ? `${text.slice(0, CELL_TEXT_LIMIT)}…` : text)
  })
  return object
}

/**
 * Builds a profile from data rows given in order, in as many calls as the reader needs: the file
 * behind it never has to be held whole.
 */
export class TableProfiler {
  private readonly headers: string[]
  private readonly columns: number[]
  private readonly profilers: ColumnProfiler[]
  private readonly preview: Record<string, string>[] = []
  private rowCount = 0

  constructor(headers: readonly string[]) {
    this.headers = [...headers]
    this.columns = columnIndexes(headers)
    this.profilers = headers.map(() => new ColumnProfiler())
  }

  addRows(rows: readonly (readonly unknown[])[]): void {
    const { columns, profilers } = this
    for (const row of rows) {
      if (this.preview.length < PREVIEW_ROWS) this.preview.push(previewRow(this.headers, columns, row))
      for (let index = 0; index < profilers.length; index += 1) profilers[index].add(row[columns[index]])
    }
    this.rowCount += rows.length
  }

  result(sourceName: string): DatasetProfile {
    const fields = this.profilers.map((profiler, index) => profiler.result(this.headers[index]))
    return { sourceName, rowCount: this.rowCount, headers: this.headers, fields, preview: this.preview }
  }
}

/** Builds the profile of a parsed table; tables without headers or rows give an empty profile. */
export function profileTable(sourceName: string, table: CellTable): DatasetProfile {
  const profiler = new TableProfiler(table.headers)
  profiler.addRows(table.cells)
  return profiler.result(sourceName)
}

/** Reads and profiles a CSV or Excel file; fails when the file cannot be parsed. */
export async function profileFile(file: UserFile): Promise<DatasetProfile> {
  return profileTable(stripExtension(file.name), await readCellTable(file))
}
