import { useElementWidth } from '../ui/useElementWidth'
import type { ChartPoint } from './chart-choice'
import { drawChart } from './chart-drawing'
import { SvgTree } from './SvgTree'

/** One bar split into the parts of a whole, with a legend of each part's share and number. */
export function PartsChart({ title, points }: { title: string; points: readonly ChartPoint[] }) {
  const { ref, width } = useElementWidth<HTMLDivElement>(560)
  return (
    <div ref={ref} className="w-full">
      <SvgTree node={drawChart({ kind: 'parts', title, points: [...points] }, width).node} />
    </div>
  )
}
