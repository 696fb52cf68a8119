import { barLengths, type ChartChoice, type ChartPoint } from './chart-choice'
import { svg, svgText, type SvgNode } from './svg-node'

/** Where a line chart's point is drawn, for hover and focus. */
export interface PlacedPoint extends ChartPoint {
  x: number
  y: number
}

export interface ChartDrawing {
  node: SvgNode
  width: number
  height: number
  /** The line chart's points where they are drawn (empty for other charts). */
  placed: PlacedPoint[]
}

const LINE_HEIGHT = 220
const MARGIN = { top: 14, right: 16, bottom: 34, left: 56 }
/** Room for one label under the horizontal axis, in pixels. */
const X_LABEL_ROOM = 76
const FONT = 11
const BAR_ROW = 24
const PARTS_BAR = 26
const LEGEND_ROW = 18
/** Colours of the parts, in order: distinct on a light and a dark background and in print. */
const PART_COLOURS = ['#2563eb', '#f59e0b', '#10b981', '#ef4444', '#8b5cf6', '#06b6d4', '#ec4899', '#64748b']

export function formatNumber(value: number): string {
  return value.toLocaleString(undefined, { maximumFractionDigits: 2 })
}

/** A point's text: "label: number". */
export function pointText(point: ChartPoint): string {
  return `${point.label}: ${formatNumber(point.value)}`
}

function shortLabel(label: string, characters: number): string {
  return label.length <= characters ? label : `${label.slice(0, characters - 1)}…`
}

/** A step of 1, 2 or 5 times a power of ten that divides the range into about `count` parts. */
function niceStep(range: number, count: number): number {
  const raw = range / count
  const power = 10 ** Math.floor(Math.log10(raw))
  const fraction = raw / power
  return (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * power
}

/** The values marked on the vertical axis: from 0 (or below, for negative values) past the largest. */
function valueTicks(points: readonly ChartPoint[]): number[] {
  const values = points.map((point) => point.value)
  const low = Math.min(0, ...values)
  const high = Math.max(0, ...values)
  const step = high === low ? 1 : niceStep(high - low, 4)
  const first = Math.floor(low / step) * step
  const ticks: number[] = []
  for (let tick = first; ticks.length === 0 || ticks[ticks.length - 1] < high; tick += step) ticks.push(Number(tick.toPrecision(12)))
  if (ticks.length === 1) ticks.push(ticks[0] + step)
  return ticks
}

/** The indexes of the labels shown under the axis: evenly spread, the first and the last always. */
function labelIndexes(count: number, room: number): number[] {
  const shown = Math.max(2, Math.min(count, Math.floor(room / X_LABEL_ROOM)))
  if (count <= shown) return Array.from({ length: count }, (_, index) => index)
  const indexes = new Set<number>()
  for (let slot = 0; slot < shown; slot += 1) indexes.add(Math.round((slot * (count - 1)) / (shown - 1)))
  return [...indexes]
}

function drawLine(title: string, points: readonly ChartPoint[], width: number): ChartDrawing {
  const height = LINE_HEIGHT
  const plotWidth = width - MARGIN.left - MARGIN.right
  const plotHeight = height - MARGIN.top - MARGIN.bottom
  const ticks = valueTicks(points)
  const low = ticks[0]
  const high = ticks[ticks.length - 1]
  const yOf = (value: number) => MARGIN.top + plotHeight - ((value - low) / (high - low)) * plotHeight
  const xOf = (index: number) => MARGIN.left + (points.length === 1 ? plotWidth / 2 : (index * plotWidth) / (points.length - 1))
  const placed = points.map((point, index) => ({ ...point, x: xOf(index), y: yOf(point.value) }))
  const round = (value: number) => Math.round(value * 10) / 10
  const grid = ticks.map((tick) =>
    svg(
      'g',
      {},
      svg('line', { class: 'chart-grid', x1: MARGIN.left, x2: width - MARGIN.right, y1: round(yOf(tick)), y2: round(yOf(tick)) }),
      svgText('text', { class: 'chart-label', x: MARGIN.left - 6, y: round(yOf(tick)), 'text-anchor': 'end', 'dominant-baseline': 'middle', 'font-size': FONT }, formatNumber(tick)),
    ),
  )
  const labels = labelIndexes(points.length, plotWidth).map((index) => {
    const first = index === 0 && points.length > 1
    const last = index === points.length - 1 && points.length > 1
    return svgText(
      'text',
      { class: 'chart-label', x: round(xOf(index)), y: height - MARGIN.bottom + 18, 'text-anchor': first ? 'start' : last ? 'end' : 'middle', 'font-size': FONT },
      shortLabel(points[index].label, 14),
    )
  })
  const node = svg(
    'svg',
    { width, height, viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': title, class: 'chart chart-line-chart' },
    svgText('title', {}, title),
    ...grid,
    svg('line', { class: 'chart-axis', x1: MARGIN.left, x2: width - MARGIN.right, y1: height - MARGIN.bottom, y2: height - MARGIN.bottom }),
    ...labels,
    svg('polyline', { class: 'chart-line', fill: 'none', 'stroke-width': 2, 'stroke-linejoin': 'round', points: placed.map((point) => `${round(point.x)},${round(point.y)}`).join(' ') }),
    ...placed.map((point, index) =>
      svg('circle', { class: 'chart-point', 'data-index': index, cx: round(point.x), cy: round(point.y), r: 3.5 }, svgText('title', {}, pointText(point))),
    ),
  )
  return { node, width, height, placed }
}

function drawBars(title: string, points: readonly ChartPoint[], width: number): ChartDrawing {
  const labelWidth = Math.min(160, Math.round(width * 0.3))
  const valueWidth = 72
  const barRoom = Math.max(10, width - labelWidth - valueWidth - 16)
  const height = Math.max(1, points.length) * BAR_ROW + 8
  const rows = barLengths(points).map((bar, index) => {
    const middle = 4 + index * BAR_ROW + BAR_ROW / 2
    return svg(
      'g',
      {},
      svgText('title', {}, pointText(bar)),
      svgText('text', { class: 'chart-label', x: 0, y: middle, 'dominant-baseline': 'middle', 'font-size': FONT }, shortLabel(bar.label, Math.floor(labelWidth / 6.5))),
      svg('rect', { class: 'chart-track', x: labelWidth + 8, y: middle - 5, width: barRoom, height: 10, rx: 5 }),
      svg('rect', { class: 'chart-bar', x: labelWidth + 8, y: middle - 5, width: Math.round((barRoom * bar.percent) / 10) / 10, height: 10, rx: 5 }),
      svgText('text', { class: 'chart-value', x: width, y: middle, 'text-anchor': 'end', 'dominant-baseline': 'middle', 'font-size': FONT }, formatNumber(bar.value)),
    )
  })
  const node = svg('svg', { width, height, viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': title, class: 'chart chart-bar-chart' }, svgText('title', {}, title), ...rows)
  return { node, width, height, placed: [] }
}

/** Each part's share of the whole, in percent. */
export function partShares(points: readonly ChartPoint[]): number[] {
  const whole = points.reduce((sum, point) => sum + point.value, 0)
  return points.map((point) => (whole > 0 ? (point.value / whole) * 100 : 0))
}

function percentText(share: number): string {
  return `${share.toLocaleString(undefined, { maximumFractionDigits: 1 })}%`
}

/** A part's text: "label: 45.2% (1,234)". */
export function partText(point: ChartPoint, share: number): string {
  return `${point.label}: ${percentText(share)} (${formatNumber(point.value)})`
}

function drawParts(title: string, points: readonly ChartPoint[], width: number): ChartDrawing {
  const shares = partShares(points)
  const height = PARTS_BAR + 10 + points.length * LEGEND_ROW
  let left = 0
  const segments = points.map((point, index) => {
    const segmentWidth = (width * shares[index]) / 100
    const segment = svg(
      'rect',
      { class: 'chart-part', fill: PART_COLOURS[index % PART_COLOURS.length], x: Math.round(left * 10) / 10, y: 0, width: Math.round(segmentWidth * 10) / 10, height: PARTS_BAR },
      svgText('title', {}, partText(point, shares[index])),
    )
    left += segmentWidth
    return segment
  })
  const legend = points.map((point, index) => {
    const top = PARTS_BAR + 10 + index * LEGEND_ROW
    return svg(
      'g',
      {},
      svg('rect', { class: 'chart-part', fill: PART_COLOURS[index % PART_COLOURS.length], x: 0, y: top + 3, width: 10, height: 10, rx: 2 }),
      svgText('text', { class: 'chart-label', x: 16, y: top + 8, 'dominant-baseline': 'middle', 'font-size': FONT }, partText(point, shares[index])),
    )
  })
  const node = svg('svg', { width, height, viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': title, class: 'chart chart-parts-chart' }, svgText('title', {}, title), ...segments, ...legend)
  return { node, width, height, placed: [] }
}

/** The chart drawn as SVG at the given width in pixels. */
export function drawChart(choice: ChartChoice, width: number): ChartDrawing {
  if (choice.kind === 'line') return drawLine(choice.title, choice.points, width)
  if (choice.kind === 'parts') return drawParts(choice.title, choice.points, width)
  return drawBars(choice.title, choice.points, width)
}
