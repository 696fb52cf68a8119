/**
 * The profiler's value tests. Each takes a value's text (trimmed by the caller); an empty value
 * passes none.
 */

const OPEN_PAREN = 40
const CLOSE_PAREN = 41
const COMMA = 44
const MINUS = 45
const POINT = 46
const DIGIT_0 = 48
const DIGIT_9 = 57

/** Characters a number may carry around its digits: parentheses, grouping commas, white space, currency and percent signs. */
function isNumberDecoration(code: number): boolean {
  return (
    code === OPEN_PAREN ||
    code === CLOSE_PAREN ||
    code === COMMA ||
    code === 36 /* $ */ ||
    code === 37 /* % */ ||
    code === 0x20ac /* € */ ||
    code === 0xa3 /* £ */ ||
    code === 0xa5 /* ¥ */ ||
    code === 32 ||
    (code >= 9 && code <= 13) ||
    (code > 127 && /\s/.test(String.fromCharCode(code)))
  )
}

/**
 * The number a value stands for, or NaN. Parentheses, grouping commas, white space and the signs
 * $ € £ ¥ % are ignored; what remains must be an optional minus, digits, and optionally a point
 * and digits. A value wrapped in parentheses is negative (accounting form).
 */
export function parseNumberValue(value: string): number {
  const length = value.length
  if (length === 0) return NaN
  // 0 start, 1 after minus, 2 integer digits, 3 after point, 4 fraction digits
  let state = 0
  let decorated = false
  for (let at = 0; at < length; at += 1) {
    const code = value.charCodeAt(at)
    if (code >= DIGIT_0 && code <= DIGIT_9) {
      if (state === 0 || state === 1) state = 2
      else if (state === 3) state = 4
    } else if (code === MINUS && state === 0) state = 1
    else if (code === POINT && state === 2) state = 3
    else if (isNumberDecoration(code)) decorated = true
    else return NaN
  }
  if (state !== 2 && state !== 4) return NaN
  const number = decorated ? Number(stripDecoration(value)) : Number(value)
  const wrapped = value.charCodeAt(0) === OPEN_PAREN && value.charCodeAt(length - 1) === CLOSE_PAREN
  return wrapped ? -Math.abs(number) : number
}

function stripDecoration(value: string): string {
  let kept = ''
  for (let at = 0; at < value.length; at += 1) {
    if (!isNumberDecoration(value.charCodeAt(at))) kept += value[at]
  }
  return kept
}

export function isNumberValue(value: string): boolean {
  return !Number.isNaN(parseNumberValue(value))
}

const BOOLEAN_WORDS = new Set(['true', 'false', 'yes', 'no'])

export function isBooleanValue(value: string): boolean {
  return value.length <= 5 && BOOLEAN_WORDS.has(value.toLowerCase())
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$/
const DAY_MONTH_YEAR = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate()
}

function calendarTime(year: number, month: number, day: number): number {
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return NaN
  return Date.UTC(year, month - 1, day)
}

function zoneOffsetMinutes(zone: string | undefined): number {
  if (!zone || zone === 'Z') return 0
  const sign = zone[0] === '-' ? -1 : 1
  const digits = zone.slice(1).replace(':', '')
  const hours = Number(digits.slice(0, 2))
  const minutes = digits.length > 2 ? Number(digits.slice(2)) : 0
  return hours > 23 || minutes > 59 ? NaN : sign * (hours * 60 + minutes)
}

/**
 * The time a date value stands for (milliseconds, UTC), or NaN. Accepted, and nothing else:
 * ISO 8601 dates (2024-01-05), date-times with "T" or a space, optional seconds, fraction and
 * zone (2024-01-05T10:30, 2024-01-05 10:30:15.250+02:00), and day/month/year with slashes
 * (5/1/2024, 05/01/2024 for 5 January 2024). Date-times without a zone count as UTC. Product
 * codes such as "SKU-2024" or "ORD-1001" are never dates.
 */
export function parseDateValue(value: string): number {
  const iso = ISO_DATE.exec(value)
  if (iso) {
    const day = calendarTime(Number(iso[1]), Number(iso[2]), Number(iso[3]))
    if (iso[4] === undefined) return day
    const hours = Number(iso[4])
    const minutes = Number(iso[5])
    const seconds = iso[6] === undefined ? 0 : Number(iso[6])
    const fraction = iso[7] === undefined ? 0 : Number(`0.${iso[7]}`)
    const offset = zoneOffsetMinutes(iso[8])
    if (hours > 23 || minutes > 59 || seconds > 59) return NaN
    return day + ((hours * 60 + minutes - offset) * 60 + seconds + fraction) * 1000
  }
  const slashed = DAY_MONTH_YEAR.exec(value)
  if (slashed) return calendarTime(Number(slashed[3]), Number(slashed[2]), Number(slashed[1]))
  return NaN
}

export function isDateValue(value: string): boolean {
  return !Number.isNaN(parseDateValue(value))
}
