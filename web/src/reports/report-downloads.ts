import { downloadWorkbook } from '../ui/download-workbook'
import { downloadFile } from '../ui/table-export'
import { reportToHtml } from './report-html'
import { reportFileName } from './report-records'
import type { Report } from './report-types'
import { reportSheets } from './report-workbook'

export function downloadMarkdown(report: Report): void {
  downloadFile(reportFileName(report.title), report.content, 'text/markdown;charset=utf-8')
}

export function downloadHtml(report: Report): void {
  downloadFile(reportFileName(report.title, 'html'), reportToHtml(report), 'text/html;charset=utf-8')
}

export function downloadReportWorkbook(report: Report): Promise<void> {
  return downloadWorkbook(reportFileName(report.title, 'xlsx'), reportSheets(report))
}
