import { isRecord } from '../core/json-record'

/** An insight as the server sends it; every field may be absent and other fields are ignored. */
export interface Insight {
  $id?: string
  fingerprint?: string
  title?: string
  severity?: string
  status?: string
  description?: string
  source_label?: string
  first_detected_at?: string
  last_detected_at?: string
  $createdAt?: string
  occurrence_count?: number
  recommended_actions?: string
  evidence_json?: string
  verification_link?: string
}

/** Statuses of an insight that has been dealt with. */
export const HANDLED_STATUSES: ReadonlySet<string> = new Set(['resolved', 'dismissed'])

export const SEVERITY_RANK: Readonly<Record<string, number>> = { high: 3, medium: 2, low: 1 }

/** Rank of any severity text; a missing or unknown one (including other capitalisations) ranks as medium. */
function severityRank(severity: string | undefined): number {
  return (severity && Object.hasOwn(SEVERITY_RANK, severity) ? SEVERITY_RANK[severity] : undefined) ?? SEVERITY_RANK.medium
}

export function meetsMinSeverity(severity: string | undefined, minimum: string | undefined): boolean {
  return severityRank(severity) >= severityRank(minimum)
}

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value !== ''
}

/** Identity of an insight for read and seen bookkeeping: fingerprint, else document id, else title. */
export function insightKey(insight: Insight): string {
  if (nonEmpty(insight.fingerprint)) return insight.fingerprint
  if (nonEmpty(insight.$id)) return insight.$id
  return insight.title ?? ''
}

/** Whether the insight still needs attention; a missing status counts as "new". */
export function isOpenInsight(insight: Insight): boolean {
  const status = nonEmpty(insight.status) ? insight.status : 'new'
  return !HANDLED_STATUSES.has(status)
}

/**
 * The insights of a list response: the list under `data`, else under `insights`, else none.
 * Entries that are not objects or have no title are dropped; the rest keep the server's order.
 */
export function parseInsightList(response: unknown): Insight[] {
  if (typeof response !== 'object' || response === null) return []
  const body = response as { data?: unknown; insights?: unknown }
  const list = body.data ?? body.insights
  if (!Array.isArray(list)) return []
  return list.filter(
    (entry: unknown): entry is Insight =>
      isRecord(entry) && nonEmpty(entry.title),
  )
}
