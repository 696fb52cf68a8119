import { Download, Eye, FileSpreadsheet, Trash2 } from 'lucide-react'
import { useState } from 'react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { Spinner } from '../ui/Spinner'
import { reportExcerpt, reportTime } from './report-records'
import type { Report } from './report-types'

const ICON_BUTTON = 'text-muted-foreground hover:text-foreground'

interface ReportCardProps {
  report: Report
  deleting: boolean
  onView: () => void
  onDownload: () => void
  onDownloadXlsx: () => Promise<void>
  onDelete: () => void
}

export function ReportCard({ report, deleting, onView, onDownload, onDownloadXlsx, onDelete }: ReportCardProps) {
  const [writing, setWriting] = useState(false)
  const downloadXlsx = () => {
    setWriting(true)
    void onDownloadXlsx().finally(() => setWriting(false))
  }
  return (
    <Card role="article" aria-label={report.title} className="flex flex-col gap-2 p-4">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h2 className="truncate font-medium">{report.title}</h2>
          <p className="text-xs text-muted-foreground">
            {reportTime(report)}
            {report.period && ` · ${report.period}`}
          </p>
        </div>
        <div className="flex shrink-0 gap-1">
          <Button variant="ghost" size="icon" className={ICON_BUTTON} title="View report" aria-label="View report" onClick={onView}>
            <Eye aria-hidden="true" className="size-4" />
          </Button>
          <Button variant="ghost" size="icon" className={ICON_BUTTON} title="Download Markdown" aria-label="Download Markdown" onClick={onDownload}>
            <Download aria-hidden="true" className="size-4" />
          </Button>
          <Button variant="ghost" size="icon" className={ICON_BUTTON} title="Download .xlsx" aria-label="Download .xlsx" disabled={writing} onClick={downloadXlsx}>
            <FileSpreadsheet aria-hidden="true" className="size-4" />
          </Button>
          <Button variant="ghost" size="icon" className={ICON_BUTTON} title="Delete report" aria-label="Delete report" disabled={deleting} onClick={onDelete}>
            {deleting ? <Spinner /> : <Trash2 aria-hidden="true" className="size-4" />}
          </Button>
        </div>
      </div>
      <p className="line-clamp-3 text-sm text-muted-foreground">{reportExcerpt(report.content)}</p>
    </Card>
  )
}
