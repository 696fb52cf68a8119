import { stripExtension } from './file-kinds'
import { readCellTable, type CellTable, type UserFile } from './tabular-file'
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

function kindOf(values: readonly string[]): FieldKind {
  const sample = Math.min(values.length, KIND_SAMPLE)
  let numbers = 0
  let dates = 0
  let booleans = 0
  for (let index = 0; index < sample; index += 1) {
    const value = values[index]
    if (isNumberValue(value)) numbers += 1
    if (isDateValue(value)) dates += 1
    if (isBooleanValue(value)) booleans += 1
  }
  const n = Math.max(sample, 1)
  if (numbers / n >= KIND_SHARE) return 'number'
  if (dates / n >= KIND_SHARE) return 'date'
  if (booleans / n >= KIND_SHARE) return 'boolean'
  return 'text'
}

function frequencies(values: readonly string[]): Pick<FieldProfile, 'distinct' | 'top'> {
  const counts = new Map<string, number>()
  const end = Math.min(values.length, DISTINCT_WINDOW)
  for (let index = 0; index < end; index += 1) counts.set(values[index], (counts.get(values[index]) ?? 0) + 1)
  // A stable sort keeps equal counts in the order of first appearance.
  const top = [...counts]
    .sort((a, b) => b[1] - a[1])
    .slice(0, TOP_VALUES)
    .map(([value, count]) => ({ value: clip(value), count }))
  return { distinct: counts.size, top }
}

function numberFigures(values: readonly string[]): Pick<FieldProfile, 'min' | 'max' | 'sum' | 'mean'> {
  let parsed = 0
  let min = Infinity
  let max = -Infinity
  let sum = 0
  for (const value of values) {
    const number = parseNumberValue(value)
    if (Number.isNaN(number)) continue
    parsed += 1
    sum += number
    if (number < min) min = number
    if (number > max) max = number
  }
  return parsed === 0 ? {} : { min, max, sum, mean: sum / parsed }
}

function dateRange(values: readonly string[]): Pick<FieldProfile, 'first' | 'last'> {
  let first: string | undefined
  let last: string | undefined
  let earliest = Infinity
  let latest = -Infinity
  for (const value of values) {
    const time = parseDateValue(value)
    if (Number.isNaN(time)) continue
    if (time < earliest) {
      earliest = time
      first = value
    }
    if (time > latest) {
      latest = time
      last = value
    }
  }
  return { ...(first === undefined ? {} : { first }), ...(last === undefined ? {} : { last }) }
}

/** Profiles one column given its cells' trimmed, non-empty values and the number of empty ones. */
export function profileField(name: string, values: readonly string[], missing: number): FieldProfile {
  const kind = kindOf(values)
  const profile: FieldProfile = { name, kind, ...frequencies(values), missing }
  if (kind === 'number') Object.assign(profile, numberFigures(values))
  if (kind === 'date') Object.assign(profile, dateRange(values))
  return profile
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
    object[header] = text.length > CELL_TEXT_LIMIT ? `${text.slice(0, CELL_TEXT_LIMIT)}…` : text
  })
  return object
}

/** Builds the profile of a parsed table; tables without headers or rows give an empty profile. */
export function profileTable(sourceName: string, table: CellTable): DatasetProfile {
  const { headers, cells } = table
  const columns = columnIndexes(headers)
  const fields = headers.map((header, index) => {
    const column = columns[index]
    const values: string[] = []
    let missing = 0
    for (const row of cells) {
      const cell = row[column]
      const text = cell === undefined || cell === null ? '' : String(cell).trim()
      if (text === '') missing += 1
      else values.push(text)
    }
    return profileField(header, values, missing)
  })
  const preview = cells.slice(0, PREVIEW_ROWS).map((row) => previewRow(headers, columns, row))
  return { sourceName, rowCount: cells.length, headers, fields, preview }
}

/** Reads and profiles a CSV or Excel file; fails when the file cannot be parsed. */
export async function profileFile(file: UserFile): Promise<DatasetProfile> {
  return profileTable(stripExtension(file.name), await readCellTable(file))
}
