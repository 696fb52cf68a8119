import { Download, X } from 'lucide-react'
import { useEffect } from 'react'
import { Button } from '../ui/Button'
import { MarkdownText } from '../ui/MarkdownText'
import { reportTime } from './report-records'
import type { Report } from './report-types'

/** The report as rendered Markdown in a dialog over a dimmed window; a click outside or Escape closes it. */
export function ReportViewer({ report, onClose, onDownload }: { report: Report; onClose: () => void; onDownload: () => void }) {
  useEffect(() => {
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose()
    }
    window.addEventListener('keydown', closeOnEscape)
    return () => window.removeEventListener('keydown', closeOnEscape)
  }, [onClose])
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4" onClick={onClose}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label={report.title}
        className="flex max-h-full w-full max-w-3xl flex-col rounded-xl bg-background shadow-lg"
        onClick={(event) => event.stopPropagation()}
      >
        <header className="flex items-start justify-between gap-3 border-b border-border p-4">
          <div className="min-w-0">
            <h2 className="font-semibold">{report.title}</h2>
            <p className="text-xs text-muted-foreground">{reportTime(report)}</p>
          </div>
          <div className="flex shrink-0 gap-1">
            <Button variant="outline" size="sm" onClick={onDownload}>
              <Download aria-hidden="true" className="size-4" />
              Markdown
            </Button>
            <Button variant="ghost" size="icon" aria-label="Close" onClick={onClose}>
              <X aria-hidden="true" className="size-4" />
            </Button>
          </div>
        </header>
        <div className="overflow-y-auto p-4">
          <MarkdownText blocks={[report.content]} />
        </div>
      </div>
    </div>
  )
}
