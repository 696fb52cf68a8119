import type { DatasetPreview } from './datasets-api'

const cellText = (value: unknown): string => (value === null || value === undefined || value === '' ? '—' : String(value))

/** The first rows of a source under its row: each column with its kind, then the rows, and how many there are in all. */
export function SourcePreview({ name, preview }: { name: string; preview: DatasetPreview }) {
  return (
    <div className="space-y-1" role="region" aria-label={`Preview of ${name}`}>
      <div className="max-h-96 overflow-auto rounded border border-border">
        <table className="w-full text-left text-xs">
          <thead className="sticky top-0 bg-background">
            <tr>
              {preview.columns.map((column, index) => (
                <th key={`${column.name}-${index}`} scope="col" className="border-b border-border px-2 py-1 font-medium whitespace-nowrap">
                  {column.name} <span className="text-[10px] font-normal text-muted-foreground uppercase">{column.kind}</span>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {preview.rows.map((row, rowIndex) => (
              <tr key={rowIndex}>
                {preview.columns.map((column, index) => (
                  <td key={`${column.name}-${index}`} className="border-b border-border px-2 py-1 whitespace-nowrap">
                    {cellText(row[index])}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p className="text-xs text-muted-foreground">
        Showing {preview.rows.length.toLocaleString()} of {preview.totalRows.toLocaleString()} rows.
      </p>
    </div>
  )
}
