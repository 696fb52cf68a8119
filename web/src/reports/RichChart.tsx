import { displayText } from './report-types'
import { chartBars } from './rich-result'
import type { ReportComponent } from './report-types'

/** Horizontal bars of a chart's first 12 points. */
export function RichChart({ chart }: { chart: ReportComponent }) {
  const title = displayText(chart.title) || 'Data overview'
  return (
    <figure className="space-y-2 rounded-lg border border-border p-3">
      <figcaption className="text-sm font-medium">{title}</figcaption>
      <ul className="space-y-1.5">
        {chartBars(chart).map((bar, index) => (
          <li key={`${bar.label}-${index}`} className="grid grid-cols-[minmax(0,8rem)_1fr_auto] items-center gap-2 text-xs">
            <span className="truncate text-muted-foreground" title={bar.label}>
              {bar.label}
            </span>
            <span className="h-2 rounded-full bg-muted">
              <span data-testid="chart-bar" className="block h-2 rounded-full bg-primary" style={{ width: `${bar.percent}%` }} />
            </span>
            <span className="tabular-nums">{bar.value.toLocaleString()}</span>
          </li>
        ))}
      </ul>
    </figure>
  )
}
