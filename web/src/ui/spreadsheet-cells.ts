/** What a table cell is in a spreadsheet: a number, a date (as a day serial), text, or nothing. */
export type SheetCell =
  | { kind: 'number'; value: number; format?: string }
  | { kind: 'date'; serial: number; format: string }
  | { kind: 'text'; value: string }
  | { kind: 'empty' }

/** A number as tables show it: optional minus, digits (grouped by commas or not), optional decimals; no leading zero ("007" is a code). */
const PLAIN_NUMBER = /^-?(?:0|[1-9]\d{0,2}(?:,\d{3})+|[1-9]\d*)(?:\.(\d+))?$/
const PERCENT = /^(-?(?:0|[1-9]\d{0,2}(?:,\d{3})+|[1-9]\d*)(?:\.(\d+))?)%$/
/** Spreadsheets keep 15 significant digits; longer digit runs (account numbers) stay text. */
const MAX_DIGITS = 15
const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?$/
const ISO_MONTH = /^(\d{4})-(\d{2})$/
const NAMED_MONTH = /^(january|february|march|april|may|june|july|august|september|october|november|december) (\d{4})$/i
const MONTHS = ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september', 'october', 'november', 'december']
/** Day 0 of spreadsheet dates: 30 December 1899. */
const EPOCH = Date.UTC(1899, 11, 30)
const DAY_MS = 86_400_000

/** Characters that make a spreadsheet read a cell as a formula (or, for tab and carriage return, hide one). */
const FORMULA_START = /^[=+\-@\t\r]/

function digitCount(text: string): number {
  return text.replace(/\D/g, '').length
}

/** The serial of a date as written (the wall-clock time it shows; a zone mark is not converted); undefined for a date that does not exist. */
function serialOf(year: number, month: number, day: number, hours = 0, minutes = 0, seconds = 0): number | undefined {
  const time = Date.UTC(year, month - 1, day, hours, minutes, seconds)
  const date = new Date(time)
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day || hours > 23 || minutes > 59 || seconds > 59) return undefined
  return (time - EPOCH) / DAY_MS
}

function numberCell(text: string, decimals: string | undefined): SheetCell {
  const grouped = text.includes(',')
  const fraction = decimals ? `.${'0'.repeat(decimals.length)}` : ''
  const value = Number(text.replace(/,/g, ''))
  return grouped || decimals ? { kind: 'number', value, format: `${grouped ? '#,##0' : '0'}${fraction}` } : { kind: 'number', value }
}

function dateCell(text: string): SheetCell | undefined {
  const iso = ISO_DATE.exec(text)
  if (iso) {
    const withTime = iso[4] !== undefined
    const serial = serialOf(+iso[1], +iso[2], +iso[3], +(iso[4] ?? 0), +(iso[5] ?? 0), +(iso[6] ?? 0))
    return serial === undefined ? undefined : { kind: 'date', serial, format: withTime ? 'yyyy-mm-dd hh:mm:ss' : 'yyyy-mm-dd' }
  }
  const month = ISO_MONTH.exec(text)
  if (month) {
    const serial = serialOf(+month[1], +month[2], 1)
    return serial === undefined ? undefined : { kind: 'date', serial, format: 'yyyy-mm' }
  }
  const named = NAMED_MONTH.exec(text)
  if (named) {
    const serial = serialOf(+named[2], MONTHS.indexOf(named[1].toLowerCase()) + 1, 1)
    return serial === undefined ? undefined : { kind: 'date', serial, format: 'mmmm yyyy' }
  }
  return undefined
}

/**
 * A table cell as a spreadsheet holds it: numbers (also as tables write them: "1,234.50", "12.5%")
 * as numbers, ISO dates and date-times and months ("2026-01", "January 2026") as dates, anything
 * else as text, never as a formula.
 */
export function sheetCell(cell: unknown): SheetCell {
  if (typeof cell === 'number') return Number.isFinite(cell) ? { kind: 'number', value: cell } : { kind: 'text', value: String(cell) }
  if (cell === undefined || cell === null) return { kind: 'empty' }
  const text = typeof cell === 'string' ? cell.trim() : typeof cell === 'object' ? JSON.stringify(cell) : String(cell)
  if (text === '') return { kind: 'empty' }
  const plain = PLAIN_NUMBER.exec(text)
  if (plain && digitCount(text) <= MAX_DIGITS) return numberCell(text, plain[1])
  const percent = PERCENT.exec(text)
  if (percent && digitCount(text) <= MAX_DIGITS) {
    const decimals = (percent[2]?.length ?? 0)
    return { kind: 'number', value: Number(percent[1].replace(/,/g, '')) / 100, format: `0${decimals ? `.${'0'.repeat(decimals)}` : ''}%` }
  }
  return dateCell(text) ?? { kind: 'text', value: text }
}

/**
 * Text for a CSV or tab-separated cell that a spreadsheet will not run: a cell starting with "=",
 * "+", "-", "@", a tab or a carriage return gets a leading apostrophe, unless it is a plain number
 * such as -12.5.
 */
export function inertCellText(text: string): string {
  if (!FORMULA_START.test(text) || (PLAIN_NUMBER.test(text) && digitCount(text) <= MAX_DIGITS)) return text
  return `'${text}`
}
