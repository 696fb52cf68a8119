import { useState } from 'react'
import { TableActions } from '../ui/TableActions'
import { displayText, type ReportComponent } from './report-types'
import { TABLE_PREVIEW_ROWS, tableCells } from './rich-result'

/** A table of the structured result: its first 5 rows, the rest behind a toggle of its own. */
export function RichTable({ table }: { table: ReportComponent }) {
  const [expanded, setExpanded] = useState(false)
  const title = displayText(table.title) || 'Records'
  const { columns, rows } = tableCells(table)
  // Exports leave missing cells empty instead of the dash the panel shows.
  const exported = () => ({ columns, rows: tableCells(table, '').rows })
  const shown = expanded ? rows : rows.slice(0, TABLE_PREVIEW_ROWS)
  const hidden = rows.length - TABLE_PREVIEW_ROWS
  return (
    <section className="space-y-2 rounded-lg border border-border p-3" aria-label={title}>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h4 className="text-sm font-medium">{title}</h4>
        <TableActions table={exported} title={title} />
      </div>
      <div className="overflow-x-auto">
        <table className="w-full border-collapse text-left text-xs">
          <thead>
            <tr>
              {columns.map((column) => (
                <th key={column} className="border border-border bg-muted px-2 py-1 font-medium">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.map((row, rowIndex) => (
              <tr key={rowIndex}>
                {row.map((cell, cellIndex) => (
                  <td key={cellIndex} className="border border-border px-2 py-1">
                    {cell}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {hidden > 0 && (
        <button type="button" className="text-xs text-primary hover:underline" onClick={() => setExpanded(!expanded)}>
          {expanded ? 'Show less' : `${hidden} more`}
        </button>
      )}
    </section>
  )
}
