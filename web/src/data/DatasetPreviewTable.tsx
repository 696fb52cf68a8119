const PREVIEW_COLUMNS = 6
const PREVIEW_ROWS = 5

/** The first columns of the first preview rows; a missing value shows "—". */
export function DatasetPreviewTable({ headers, rows }: { headers: readonly string[]; rows: readonly Record<string, string>[] }) {
  const columns = headers.slice(0, PREVIEW_COLUMNS)
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-left text-xs">
        <thead>
          <tr>
            {columns.map((header, index) => (
              <th key={`${header}-${index}`} className="border-b border-border px-2 py-1 font-medium">
                {header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.slice(0, PREVIEW_ROWS).map((row, rowIndex) => (
            <tr key={rowIndex}>
              {columns.map((header, index) => (
                <td key={`${header}-${index}`} className="border-b border-border px-2 py-1">
                  {row[header] || '—'}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      {headers.length > PREVIEW_COLUMNS && (
        <p className="mt-1 text-xs text-muted-foreground">
          Showing {columns.length} of {headers.length} columns.
        </p>
      )}
    </div>
  )
}
