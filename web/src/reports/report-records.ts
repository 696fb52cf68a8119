import { isRecord } from '../core/json-record'
import { fileNameFromTitle } from '../ui/file-name'
import { reportSections, sectionsMarkdown, structuredBody } from './report-markdown'
import { displayText, firstPresent, type Report } from './report-types'

/** A listed report document as the page holds it. */
export function reportFromDocument(document: Record<string, unknown>, now: () => string = () => new Date().toISOString()): Report {
  const period = displayText(document.period)
  const title = displayText(document.title) || 'Halvex report'
  const body = firstPresent(document, ['report_json', 'reportJson']) ?? document
  const sections = reportSections(body, title, period)
  return {
    id: displayText(firstPresent(document, ['$id', 'id'])),
    title,
    period,
    content: sectionsMarkdown(sections),
    sections,
    body: structuredBody(body),
    createdAt: displayText(firstPresent(document, ['created_at', 'createdAt', '$createdAt'])) || now(),
  }
}

/** An entry of the older settings-based store. */
export function reportFromLegacy(entry: Record<string, unknown>): Report {
  return {
    id: displayText(entry.id),
    title: displayText(entry.title) || 'Halvex report',
    period: displayText(entry.period),
    content: displayText(entry.content),
    sections: [{ kind: 'markdown', text: displayText(entry.content) }],
    createdAt: displayText(entry.createdAt),
    legacy: true,
  }
}

/**
 * Whether a stored legacy entry is the one the report was read from: the same id, or for an entry
 * without one the same title, time and content.
 */
export function isLegacyEntryOf(entry: unknown, report: Report): boolean {
  if (!isRecord(entry)) return false
  const read = reportFromLegacy(entry)
  if (report.id !== '') return read.id === report.id
  return read.id === '' && read.title === report.title && read.createdAt === report.createdAt && read.content === report.content
}

function timeOf(report: Report): number {
  const time = Date.parse(report.createdAt)
  return Number.isNaN(time) ? 0 : time
}

/**
 * The listed reports with the legacy entries whose ids they do not already hold (a listed report
 * wins over a legacy one of the same id), newest first.
 */
export function mergeReports(documents: unknown[], legacyEntries: unknown[]): Report[] {
  const listed = documents.filter(isRecord).map((document) => reportFromDocument(document))
  const ids = new Set(listed.map((report) => report.id))
  const legacy = legacyEntries
    .filter(isRecord)
    .map(reportFromLegacy)
    .filter((report) => !ids.has(report.id))
  return [...listed, ...legacy].sort((a, b) => timeOf(b) - timeOf(a))
}

/** The file name of a report's download: the title as a lower-case slug, "report" when none is left, and the extension ("md" unless given). */
export function reportFileName(title: string, extension = 'md'): string {
  return fileNameFromTitle(title, 'report', extension)
}

const EXCERPT_LENGTH = 220

/**
 * A card's preview: the Markdown without its marks (underscores of emphasis too, while those inside
 * a name such as sales_orders stay), white space collapsed, at most 220 characters.
 */
export function reportExcerpt(content: string): string {
  return content
    .replace(/[#*`>|-]/g, ' ')
    .replace(/(?<![\p{L}\p{N}])_+|_+(?![\p{L}\p{N}])/gu, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, EXCERPT_LENGTH)
}

/** The report's creation time in the user's locale. */
export function reportTime(report: Report): string {
  const time = new Date(report.createdAt)
  return Number.isNaN(time.getTime()) ? report.createdAt : time.toLocaleString()
}
