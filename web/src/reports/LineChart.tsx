import { useState, type KeyboardEvent, type PointerEvent } from 'react'
import { useElementWidth } from '../ui/useElementWidth'
import type { ChartPoint } from './chart-choice'
import { drawChart, pointText } from './chart-drawing'
import { SvgTree } from './SvgTree'
import type { SvgNode } from './svg-node'

const FALLBACK_WIDTH = 560
const TOOLTIP_WIDTH = 180

/** Which point the arrow keys, Home and End move to from the active one. */
function nextIndex(key: string, active: number | null, count: number): number | null {
  const current = active ?? count - 1
  if (key === 'ArrowLeft' || key === 'ArrowDown') return Math.max(0, current - 1)
  if (key === 'ArrowRight' || key === 'ArrowUp') return Math.min(count - 1, current + 1)
  if (key === 'Home') return 0
  if (key === 'End') return count - 1
  return null
}

/**
 * A line through the periods of a time series, as wide as its place. Hovering shows the nearest
 * point's label and number; the chart takes the focus, shows its latest point, and the arrow keys
 * (Home, End) move between points, each announced as it is shown.
 */
export function LineChart({ title, points }: { title: string; points: readonly ChartPoint[] }) {
  const { ref, width } = useElementWidth<HTMLDivElement>(FALLBACK_WIDTH)
  const [active, setActive] = useState<number | null>(null)
  const drawing = drawChart({ kind: 'line', title, grain: undefined, points: [...points] }, width)
  const shown = active === null ? undefined : drawing.placed[active]

  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    const left = event.currentTarget.getBoundingClientRect().left
    const x = event.clientX - left
    let nearest = 0
    drawing.placed.forEach((point, index) => {
      if (Math.abs(point.x - x) < Math.abs(drawing.placed[nearest].x - x)) nearest = index
    })
    if (drawing.placed.length > 0) setActive(nearest)
  }
  const onKeyDown = (event: KeyboardEvent<SVGSVGElement>) => {
    const next = nextIndex(event.key, active, drawing.placed.length)
    if (next === null) return
    event.preventDefault()
    setActive(next)
  }
  const decorate = (node: SvgNode) => {
    if (node.tag === 'svg') {
      return {
        tabIndex: 0,
        'aria-roledescription': 'line chart',
        'aria-label': `${title}: ${points.length} points. Arrow keys move between them.`,
        role: 'group',
        className: `${String(node.attrs.class)} outline-none focus-visible:ring-2 focus-visible:ring-primary rounded`,
        onPointerMove,
        onPointerLeave: () => setActive(null),
        onFocus: () => setActive((current) => current ?? (drawing.placed.length > 0 ? drawing.placed.length - 1 : null)),
        onBlur: () => setActive(null),
        onKeyDown,
      }
    }
    if (node.tag === 'circle') {
      const isActive = Number(node.attrs['data-index']) === active
      return { 'data-testid': 'chart-point', ...(isActive ? { r: 5.5, className: 'chart-point chart-point-active' } : {}) }
    }
    return undefined
  }
  return (
    <div ref={ref} className="relative w-full">
      <SvgTree node={drawing.node} decorate={decorate} />
      <div role="status" aria-live="polite" className="sr-only">
        {shown ? pointText(shown) : ''}
      </div>
      {shown && (
        <div
          aria-hidden="true"
          className="pointer-events-none absolute rounded-md border border-border bg-background px-2 py-1 text-xs shadow-sm"
          style={{ left: Math.min(Math.max(0, shown.x - TOOLTIP_WIDTH / 2), Math.max(0, width - TOOLTIP_WIDTH)), top: Math.max(0, shown.y - 40), width: TOOLTIP_WIDTH }}
        >
          {pointText(shown)}
        </div>
      )}
    </div>
  )
}
