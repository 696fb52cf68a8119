import { Check, Copy, Download, FileSpreadsheet } from 'lucide-react'
import { useState } from 'react'
import { downloadWorkbook } from './download-workbook'
import { fileNameFromTitle } from './file-name'
import { downloadFile, tableToCsv, tableToTsv, type TableData } from './table-export'

const ACTION_CLASSES =
  'inline-flex items-center gap-1 rounded-md px-2 py-1 text-xs text-muted-foreground hover:bg-accent hover:text-foreground disabled:opacity-50'

/** "Copy" (tab-separated, for spreadsheets), "Download CSV" and "Download .xlsx" for one table. */
export function TableActions({ table, title }: { table: () => TableData; title: string }) {
  const [copied, setCopied] = useState(false)
  const [writing, setWriting] = useState(false)
  const copy = () => {
    navigator.clipboard
      ?.writeText(tableToTsv(table()))
      .then(() => setCopied(true))
      .catch(() => undefined)
  }
  const downloadXlsx = () => {
    const { columns, rows } = table()
    setWriting(true)
    void downloadWorkbook(fileNameFromTitle(title, 'table', 'xlsx'), [{ name: title, columns, rows }]).finally(() => setWriting(false))
  }
  return (
    <div className="flex justify-end gap-1 print:hidden">
      <button type="button" className={ACTION_CLASSES} aria-label="Copy table" onClick={copy}>
        {copied ? <Check aria-hidden="true" className="size-3.5" /> : <Copy aria-hidden="true" className="size-3.5" />}
        {copied ? 'Copied' : 'Copy'}
      </button>
      <button
        type="button"
        className={ACTION_CLASSES}
        onClick={() => downloadFile(fileNameFromTitle(title, 'table', 'csv'), tableToCsv(table()), 'text/csv;charset=utf-8')}
      >
        <Download aria-hidden="true" className="size-3.5" />
        Download CSV
      </button>
      <button type="button" className={ACTION_CLASSES} disabled={writing} onClick={downloadXlsx}>
        <FileSpreadsheet aria-hidden="true" className="size-3.5" />
        Download .xlsx
      </button>
    </div>
  )
}
