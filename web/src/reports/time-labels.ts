/** The periods a result can be grouped by in time, finest first. */
export const TIME_GRAINS = ['day', 'week', 'month', 'quarter', 'year'] as const
export type TimeGrain = (typeof TIME_GRAINS)[number]

/** A label read as a period: its grain and its start as UTC milliseconds (for ordering). */
export interface TimeLabel {
  grain: TimeGrain
  start: number
}

const MONTH_NAMES = ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september', 'october', 'november', 'december']

/** UTC start of a calendar day; undefined when the day does not exist (2026-02-30). */
function dayStart(year: number, month: number, day: number): number | undefined {
  const time = Date.UTC(year, month - 1, day)
  const date = new Date(time)
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day ? time : undefined
}

/** 1 to 12 for an English month name or its abbreviation of three letters (with or without a dot, "Sept" too). */
function monthNumber(name: string): number | undefined {
  const lower = name.toLowerCase().replace(/\.$/, '')
  const index = MONTH_NAMES.findIndex((full) => lower === full || lower === full.slice(0, 3) || (full === 'september' && lower === 'sept'))
  return index < 0 ? undefined : index + 1
}

const DAY_MS = 86_400_000

/** The Monday that starts ISO week `week` of `year` (week 1 holds the year's first Thursday). */
function isoWeekStart(year: number, week: number): number {
  const january4 = Date.UTC(year, 0, 4)
  const monday = january4 - ((new Date(january4).getUTCDay() + 6) % 7) * DAY_MS
  return monday + (week - 1) * 7 * DAY_MS
}

type Reader = (match: RegExpExecArray) => TimeLabel | undefined

const at = (grain: TimeGrain, start: number | undefined): TimeLabel | undefined => (start === undefined ? undefined : { grain, start })

/** Label forms of each grain: ISO dates and date-times, "week of <date>", "2026-W05", "2026-01", "January 2026", "2026-Q1", "Q1 2026", "2026". */
const FORMS: ReadonlyArray<[RegExp, Reader]> = [
  [/^(\d{4})-(\d{2})-(\d{2})(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?$/, (m) => at('day', dayStart(+m[1], +m[2], +m[3]))],
  [/^week of (\d{4})-(\d{2})-(\d{2})$/i, (m) => at('week', dayStart(+m[1], +m[2], +m[3]))],
  [
    /^(\d{4})-?W(\d{2})$/i,
    (m) => {
      const start = isoWeekStart(+m[1], +m[2])
      // A year has 53 weeks only when its week 53 ends before the next year's week 1 begins.
      return +m[2] >= 1 && start < isoWeekStart(+m[1] + 1, 1) ? at('week', start) : undefined
    },
  ],
  [/^(\d{4})-(\d{2})$/, (m) => at('month', dayStart(+m[1], +m[2], 1))],
  [
    /^([A-Za-z]{3,9}\.?) (\d{4})$/,
    (m) => {
      const month = monthNumber(m[1])
      return month === undefined ? undefined : at('month', dayStart(+m[2], month, 1))
    },
  ],
  [/^(\d{4}) ?-? ?Q([1-4])$/i, (m) => at('quarter', dayStart(+m[1], (+m[2] - 1) * 3 + 1, 1))],
  [/^Q([1-4]) (\d{4})$/i, (m) => at('quarter', dayStart(+m[2], (+m[1] - 1) * 3 + 1, 1))],
  [/^((?:19|20)\d{2})$/, (m) => at('year', dayStart(+m[1], 1, 1))],
]

/** A label read as a period of time, or undefined when it names none. */
export function readTimeLabel(label: string): TimeLabel | undefined {
  const text = label.trim()
  for (const [form, read] of FORMS) {
    const match = form.exec(text)
    if (match) return read(match)
  }
  return undefined
}

export function isTimeGrain(value: unknown): value is TimeGrain {
  return typeof value === 'string' && (TIME_GRAINS as readonly string[]).includes(value)
}
