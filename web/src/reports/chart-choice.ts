import { isRecord } from '../core/json-record'
import { displayText, firstPresent, type ReportComponent } from './report-types'
import { isTimeGrain, readTimeLabel, type TimeGrain } from './time-labels'

/** A point of a chart: its label and its number. */
export interface ChartPoint {
  label: string
  value: number
}

/** How a chart is drawn: a line through periods, bars of categories, or one bar split into the parts of a whole. */
export type ChartChoice =
  | { kind: 'line'; title: string; grain: TimeGrain | undefined; points: ChartPoint[] }
  | { kind: 'bars'; title: string; points: ChartPoint[] }
  | { kind: 'parts'; title: string; points: ChartPoint[] }

/** A line shows at most this many periods, the latest ones: a daily series of a year and a day fits. */
export const MAX_LINE_POINTS = 366
/** Bars show the first 12 points. */
export const MAX_CHART_POINTS = 12
/** A bar of parts shows this many parts; the smallest beyond them are drawn as one "Other" part. */
export const MAX_PARTS = 8

/** A bar's length is at least this share of the longest, so that a zero still shows. */
const MIN_BAR_PERCENT = 2

/** A point drawn as a bar. */
export interface ChartBar extends ChartPoint {
  /** Length in percent of the longest bar, at least 2. */
  percent: number
}

const SHARE_TITLE = /\bshares?\b|\bpercent(age)?s?\b|%/i

function pointNumber(point: Record<string, unknown>): number {
  const value = Number(firstPresent(point, ['value', 'count', 'y']))
  return Number.isFinite(value) ? value : 0
}

/** Every point of a chart component: label (`label`, `name`, `x`, `date`, else "Item <n>") and number (`value`, `count`, `y`, else 0). */
export function chartPoints(component: ReportComponent): ChartPoint[] {
  const data = Array.isArray(component.data) ? component.data : []
  return data.map((point, index) => {
    const record = isRecord(point) ? point : {}
    return {
      label: displayText(firstPresent(record, ['label', 'name', 'x', 'date'])) || `Item ${index + 1}`,
      value: pointNumber(record),
    }
  })
}

/**
 * The periods of a time series in time order, when every label reads as a period of one grain
 * (and of the given grain, when the chart names one); undefined otherwise.
 */
function timeSeries(points: readonly ChartPoint[], named: TimeGrain | undefined): { grain: TimeGrain; points: ChartPoint[] } | undefined {
  const read = points.map((point) => ({ point, time: readTimeLabel(point.label) }))
  const grain = named ?? read[0]?.time?.grain
  if (grain === undefined || !read.every(({ time }) => time?.grain === grain)) return undefined
  const ordered = [...read].sort((a, b) => (a.time?.start ?? 0) - (b.time?.start ?? 0)).map(({ point }) => point)
  return { grain, points: ordered }
}

/** The largest parts in their order, with the rest summed as one "Other" part. */
function partsOf(points: readonly ChartPoint[]): ChartPoint[] {
  if (points.length <= MAX_PARTS) return [...points]
  const kept = new Set([...points].sort((a, b) => b.value - a.value).slice(0, MAX_PARTS - 1))
  const rest = points.filter((point) => !kept.has(point))
  return [...points.filter((point) => kept.has(point)), { label: `Other (${rest.length})`, value: rest.reduce((sum, point) => sum + point.value, 0) }]
}

/**
 * The chart that fits a chart component: a line when its points are periods of time (every label a
 * day, week, month, quarter or year, or the component names its `grain`), a bar of parts when it
 * shows shares of one whole (`share` true or a title about shares, with no negative part), bars
 * otherwise.
 */
export function chooseChart(component: ReportComponent): ChartChoice {
  const title = displayText(component.title) || 'Data overview'
  const points = chartPoints(component)
  const named = isTimeGrain(component.grain) ? component.grain : undefined
  const series = points.length >= 2 || named ? timeSeries(points, named) : undefined
  if (series) return { kind: 'line', title, grain: series.grain, points: series.points.slice(-MAX_LINE_POINTS) }
  if (named) return { kind: 'line', title, grain: named, points: points.slice(-MAX_LINE_POINTS) }
  const sharesOfWhole = component.share === true || SHARE_TITLE.test(title)
  if (sharesOfWhole && points.length >= 2 && points.every((point) => point.value >= 0) && points.some((point) => point.value > 0)) {
    return { kind: 'parts', title, points: partsOf(points) }
  }
  return { kind: 'bars', title, points: points.slice(0, MAX_CHART_POINTS) }
}

/** Bars scaled to the largest value (at least 1, so that small values are not stretched), never shorter than 2 percent. */
export function barLengths(points: readonly ChartPoint[]): ChartBar[] {
  const largest = Math.max(1, ...points.map((point) => point.value))
  return points.map((point) => ({ ...point, percent: Math.max(MIN_BAR_PERCENT, (point.value / largest) * 100) }))
}
