import { useMemo } from 'react'
import { barLengths, chooseChart } from './chart-choice'
import { ChartTable } from './ChartTable'
import { LineChart } from './LineChart'
import { PartsChart } from './PartsChart'
import type { ReportComponent } from './report-types'

function Bars({ points }: { points: Parameters<typeof barLengths>[0] }) {
  return (
    <ul className="space-y-1.5">
      {barLengths(points).map((bar, index) => (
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
  )
}

/**
 * A chart of a structured result, drawn the way its points read: periods of time as a line,
 * shares of a whole as one bar of parts, anything else as horizontal bars of the first 12 points;
 * its points are also offered as a table.
 */
export function RichChart({ chart }: { chart: ReportComponent }) {
  const choice = useMemo(() => chooseChart(chart), [chart])
  return (
    <figure className="space-y-2 rounded-lg border border-border p-3" data-chart-kind={choice.kind}>
      <figcaption className="text-sm font-medium">{choice.title}</figcaption>
      {choice.kind === 'line' && <LineChart title={choice.title} points={choice.points} />}
      {choice.kind === 'parts' && <PartsChart title={choice.title} points={choice.points} />}
      {choice.kind === 'bars' && <Bars points={choice.points} />}
      <ChartTable title={choice.title} points={choice.points} />
    </figure>
  )
}
