import { Check, Copy, Download } from 'lucide-react'
import { useState } from 'react'
import { fileNameFromTitle } from './file-name'
import { downloadText, tableToCsv, tableToTsv, type TableData } from './table-export'

const ACTION_CLASSES =
  'inline-flex items-center gap-1 rounded-md px-2 py-1 text-xs text-muted-foreground hover:bg-accent hover:text-foreground'

/** "Copy" (tab-separated, for spreadsheets) and "Download CSV" for one table. */
export function TableActions({ table, title }: { table: () => TableData; title: string }) {
  const [copied, setCopied] = useState(false)
  const copy = () => {
    navigator.clipboard
      ?.writeText(tableToTsv(table()))
      .then(() => setCopied(true))
      .catch(() => undefined)
  }
  return (
    <div className="flex justify-end gap-1">
      <button type="button" className={ACTION_CLASSES} aria-label="Copy table" onClick={copy}>
        {copied ? <Check aria-hidden="true" className="size-3.5" /> : <Copy aria-hidden="true" className="size-3.5" />}
        {copied ? 'Copied' : 'Copy'}
      </button>
      <button
        type="button"
        className={ACTION_CLASSES}
        onClick={() => downloadText(fileNameFromTitle(title, 'table', 'csv'), tableToCsv(table()), 'text/csv;charset=utf-8')}
      >
        <Download aria-hidden="true" className="size-3.5" />
        Download CSV
      </button>
    </div>
  )
}
