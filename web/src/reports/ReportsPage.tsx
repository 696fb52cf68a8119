import { errorMessage } from '../core/error-message'
import { FileText, RefreshCw, Sparkles, TriangleAlert } from 'lucide-react'
import { useCallback, useEffect, useState } from 'react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { ReportCard } from './ReportCard'
import { ReportViewer } from './ReportViewer'
import { downloadMarkdown, downloadReportWorkbook } from './report-downloads'
import type { Report } from './report-types'
import { deleteReport, loadReports } from './reports-api'
import { agentPrompt } from '../conversations/agent-prompts'

const CREATE_REPORT_QUESTION = agentPrompt('reports.create-with-halvex')


/** Saved reports: list, view with their charts, download (Markdown, HTML, .xlsx), print and delete. */
export function ReportsPage() {
  const navigate = useNavigate()
  const [reports, setReports] = useState<Report[]>([])
  const [loading, setLoading] = useState(true)
  const [error, setError] = useState('')
  const [viewing, setViewing] = useState<Report | null>(null)
  /** The reports being deleted, each on its own. */
  const [deleting, setDeleting] = useState<ReadonlySet<Report>>(new Set())

  // Lists the reports; the caller has already set the loading state.
  const request = useCallback(
    () =>
      loadReports()
        .then((loaded) => (loaded === null ? setError('Sign in to view your reports.') : setReports(loaded)))
        .catch((loadError: unknown) => setError(errorMessage(loadError, 'Failed to load reports')))
        .finally(() => setLoading(false)),
    [],
  )

  useEffect(() => {
    void request()
  }, [request])

  const closeViewer = useCallback(() => setViewing(null), [])
  const load = () => {
    setLoading(true)
    setError('')
    void request()
  }

  const remove = async (report: Report) => {
    if (deleting.has(report) || !window.confirm(`Delete “${report.title}”? This cannot be undone.`)) return
    setDeleting((current) => new Set(current).add(report))
    setError('')
    try {
      await deleteReport(report)
      setReports((current) => current.filter((entry) => entry !== report))
      setViewing((current) => (current === report ? null : current))
    } catch (deleteError) {
      setError(errorMessage(deleteError, 'Failed to delete the report'))
    } finally {
      setDeleting((current) => {
        const next = new Set(current)
        next.delete(report)
        return next
      })
    }
  }

  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-6 p-6">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-semibold tracking-tight">
            <FileText aria-hidden="true" className="size-6" />
            Reports
          </h1>
          <p className="mt-1 text-sm text-muted-foreground">Review saved reports or ask Halvex to create one in chat.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" size="sm" disabled={loading} onClick={load}>
            <RefreshCw aria-hidden="true" className={`size-4 ${loading ? 'animate-spin' : ''}`} />
            Refresh
          </Button>
          <Button size="sm" onClick={() => navigate(`/?q=${encodeURIComponent(CREATE_REPORT_QUESTION)}`)}>
            <Sparkles aria-hidden="true" className="size-4" />
            Create with Halvex
          </Button>
        </div>
      </header>
      {error && (
        <div role="alert" className="flex items-start gap-2 rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-900">
          <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
          <span>{error}</span>
        </div>
      )}
      {loading && reports.length === 0 && <p className="text-sm text-muted-foreground">Loading reports...</p>}
      {!loading && !error && reports.length === 0 && (
        <div className="rounded-xl border border-dashed border-border p-8 text-center">
          <p className="font-medium">No saved reports yet</p>
          <p className="mt-1 text-sm text-muted-foreground">Ask Halvex in chat to analyze your data and create a report.</p>
        </div>
      )}
      <div className="grid gap-4 md:grid-cols-2">
        {reports.map((report, index) => (
          <ReportCard
            key={`${report.legacy ? 'legacy' : 'listed'}:${report.id || `#${index}`}`}
            report={report}
            deleting={deleting.has(report)}
            onView={() => setViewing(report)}
            onDownload={() => downloadMarkdown(report)}
            onDownloadXlsx={() => downloadReportWorkbook(report)}
            onDelete={() => void remove(report)}
          />
        ))}
      </div>
      {viewing && <ReportViewer report={viewing} onClose={closeViewer} />}
    </div>
  )
}
