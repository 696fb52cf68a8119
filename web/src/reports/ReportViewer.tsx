import { Download, FileCode, FileSpreadsheet, Printer, X } from 'lucide-react'
import { useEffect, useState } from 'react'
import { createPortal } from 'react-dom'
import { Button } from '../ui/Button'
import { MarkdownText } from '../ui/MarkdownText'
import { downloadHtml, downloadMarkdown, downloadReportWorkbook } from './report-downloads'
import { reportTime } from './report-records'
import type { Report } from './report-types'
import { isRawRecordChart } from './rich-result'
import { RichChart } from './RichChart'

/** The report's Markdown with its charts where they stand. */
function ReportBody({ report }: { report: Report }) {
  return (
    <div className="space-y-4">
      {report.sections.map((section, index) =>
        section.kind === 'markdown' ? (
          <MarkdownText key={index} blocks={[section.text]} />
        ) : isRawRecordChart(section.chart) ? null : (
          <RichChart key={index} chart={section.chart} />
        ),
      )}
    </div>
  )
}

/**
 * The report rendered with its charts in a dialog over a dimmed window; a click outside or Escape
 * closes it. It downloads as Markdown, as a self-contained HTML file or as a workbook, and prints
 * alone (the platform's print dialog saves as PDF too).
 */
export function ReportViewer({ report, onClose }: { report: Report; onClose: () => void }) {
  const [writing, setWriting] = useState(false)
  useEffect(() => {
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose()
    }
    window.addEventListener('keydown', closeOnEscape)
    return () => window.removeEventListener('keydown', closeOnEscape)
  }, [onClose])
  // The page title names the printed or saved PDF (the browser's and the desktop window's print dialogs).
  useEffect(() => {
    const previous = document.title
    document.title = report.title
    return () => {
      document.title = previous
    }
  }, [report.title])
  const downloadXlsx = () => {
    setWriting(true)
    void downloadReportWorkbook(report).finally(() => setWriting(false))
  }
  return createPortal(
    <div
      className="report-print fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4 print:static print:block print:bg-transparent print:p-0"
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={report.title}
        className="flex max-h-full w-full max-w-3xl flex-col rounded-xl bg-background shadow-lg print:max-h-none print:max-w-none print:rounded-none print:shadow-none"
        onClick={(event) => event.stopPropagation()}
      >
        <header className="flex flex-wrap items-start justify-between gap-3 border-b border-border p-4 print:border-none print:px-0">
          <div className="min-w-0">
            <h2 className="font-semibold">{report.title}</h2>
            <p className="text-xs text-muted-foreground">{reportTime(report)}</p>
          </div>
          <div className="flex shrink-0 flex-wrap gap-1 print:hidden">
            <Button variant="outline" size="sm" aria-label="Download Markdown" onClick={() => downloadMarkdown(report)}>
              <Download aria-hidden="true" className="size-4" />
              Markdown
            </Button>
            <Button variant="outline" size="sm" aria-label="Download HTML" onClick={() => downloadHtml(report)}>
              <FileCode aria-hidden="true" className="size-4" />
              HTML
            </Button>
            <Button variant="outline" size="sm" aria-label="Download the report as .xlsx" disabled={writing} onClick={downloadXlsx}>
              <FileSpreadsheet aria-hidden="true" className="size-4" />
              .xlsx
            </Button>
            <Button variant="outline" size="sm" onClick={() => window.print()}>
              <Printer aria-hidden="true" className="size-4" />
              Print or save as PDF
            </Button>
            <Button variant="ghost" size="icon" aria-label="Close" onClick={onClose}>
              <X aria-hidden="true" className="size-4" />
            </Button>
          </div>
        </header>
        <div className="overflow-y-auto p-4 print:overflow-visible print:px-0">
          <ReportBody report={report} />
        </div>
      </div>
    </div>,
    document.body,
  )
}
