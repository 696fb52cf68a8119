import { useState } from 'react'
import type { ChartPoint } from './chart-choice'
import { formatNumber } from './chart-drawing'

/** A chart's points as a table, behind a toggle of its own: the chart's text alternative. */
export function ChartTable({ title, points }: { title: string; points: readonly ChartPoint[] }) {
  const [open, setOpen] = useState(false)
  return (
    <div className="text-xs">
      <button type="button" className="text-primary hover:underline" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? 'Hide table' : 'Show table'}
      </button>
      {open && (
        <div className="mt-2 max-h-64 overflow-auto">
          <table className="w-full border-collapse text-left">
            <caption className="sr-only">{title}</caption>
            <thead>
              <tr>
                <th className="border border-border bg-muted px-2 py-1 font-medium">Label</th>
                <th className="border border-border bg-muted px-2 py-1 text-right font-medium">Value</th>
              </tr>
            </thead>
            <tbody>
              {points.map((point, index) => (
                <tr key={index}>
                  <td className="border border-border px-2 py-1">{point.label}</td>
                  <td className="border border-border px-2 py-1 text-right tabular-nums">{formatNumber(point.value)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  )
}
