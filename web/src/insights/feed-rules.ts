import { asRecord } from '../core/json-record'
import { portalUrl } from '../shell/portal'
import { isOpenInsight, type Insight } from './insight'

export type FeedTab = 'open' | 'all' | 'closed'

export interface FeedCounts {
  open: number
  /** Open insights of severity "high". */
  high: number
  closed: number
  total: number
}

const MINUTE_MS = 60_000
const HOUR_MS = 60 * MINUTE_MS
const DAY_MS = 24 * HOUR_MS
const WEEK_MS = 7 * DAY_MS

/** Milliseconds of a date-time text, or NaN when it is missing or not a date. */
function parseTime(text: string | undefined): number {
  return text ? Date.parse(text) : Number.NaN
}

/** Sort time: the latest detection, else the first, else creation; 0 when none is a date. */
export function insightTime(insight: Insight): number {
  for (const text of [insight.last_detected_at, insight.first_detected_at, insight.$createdAt]) {
    const time = parseTime(text)
    if (!Number.isNaN(time)) return time
  }
  return 0
}

/** Newest first; insights with equal times keep the server's order. */
export function sortInsightsNewestFirst(insights: readonly Insight[]): Insight[] {
  return [...insights].sort((a, b) => insightTime(b) - insightTime(a))
}

export function countFeedInsights(insights: readonly Insight[]): FeedCounts {
  const open = insights.filter(isOpenInsight)
  return {
    open: open.length,
    high: open.filter((insight) => insight.severity === 'high').length,
    closed: insights.length - open.length,
    total: insights.length,
  }
}

export function filterFeedTab(insights: readonly Insight[], tab: FeedTab): Insight[] {
  if (tab === 'all') return [...insights]
  const wantOpen = tab === 'open'
  return insights.filter((insight) => isOpenInsight(insight) === wantOpen)
}

/** "Just now", "5m ago", "3h ago", "2d ago", or the local date for anything a week or older. */
export function formatRelativeTime(text: string | undefined, now: Date = new Date()): string {
  const time = parseTime(text)
  if (Number.isNaN(time)) return ''
  const elapsed = now.getTime() - time
  if (elapsed < MINUTE_MS) return 'Just now'
  if (elapsed < HOUR_MS) return `${Math.floor(elapsed / MINUTE_MS)}m ago`
  if (elapsed < DAY_MS) return `${Math.floor(elapsed / HOUR_MS)}h ago`
  if (elapsed < WEEK_MS) return `${Math.floor(elapsed / DAY_MS)}d ago`
  return new Date(time).toLocaleDateString()
}

/** "in_progress" reads "In Progress"; a missing status reads "New". */
export function formatStatusLabel(status: string | undefined): string {
  if (!status) return 'New'
  return status.replace(/_/g, ' ').replace(/(^|\s)(\S)/g, (_match, space: string, letter: string) => space + letter.toUpperCase())
}

/** Suggested next steps, one per non-empty line. */
export function recommendedActions(insight: Insight): string[] {
  return (insight.recommended_actions ?? '')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
}

/** Why the insight was produced, from its evidence; "" when the evidence does not say. */
export function evidenceWhy(insight: Insight): string {
  let evidence: unknown
  try {
    evidence = JSON.parse(insight.evidence_json ?? '')
  } catch {
    return ''
  }
  const why = asRecord(evidence).whyGenerated
  return typeof why === 'string' ? why : ''
}

/** An absolute web address as it is; anything else is a path below the portal. */
export function verificationUrl(link: string, portalBase?: string): string {
  return /^https?:\/\//i.test(link) ? link : portalUrl(link, portalBase)
}
