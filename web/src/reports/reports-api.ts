import { apiDelete, apiGet, getSetting, setSetting } from '../core/api'
import { getCurrentUserId, getOrganisationId } from '../core/identity'
import { isLegacyEntryOf, mergeReports } from './report-records'
import type { Report } from './report-types'

const LEGACY_KEY = 'agent_reports'

interface Owner {
  userId: string
  organisationId?: string
}

async function currentOwner(): Promise<Owner> {
  const [userId, organisationId] = await Promise.all([getCurrentUserId(), getOrganisationId()])
  return { userId, ...(organisationId ? { organisationId } : {}) }
}

function listQuery({ userId, organisationId }: Owner): string {
  const query = new URLSearchParams({ userId })
  if (organisationId) query.set('organisationId', organisationId)
  query.set('limit', '100')
  return query.toString()
}

async function readLegacy(owner: Owner, strict = false): Promise<unknown[]> {
  const entries = await getSetting<unknown>(LEGACY_KEY, owner, [], strict)
  return Array.isArray(entries) ? entries : []
}

/** The user's saved reports with the legacy entries, newest first; none when nobody is signed in. */
export async function loadReports(): Promise<Report[] | null> {
  const owner = await currentOwner()
  if (!owner.userId) return null
  const [listed, legacy] = await Promise.all([
    apiGet<{ documents?: unknown } | null>(`/reports?${listQuery(owner)}`),
    readLegacy(owner),
  ])
  return mergeReports(Array.isArray(listed?.documents) ? listed.documents : [], legacy)
}

/** Deletes a listed report on the server, or a legacy entry from its setting (read strictly, written back whole). */
export async function deleteReport(report: Report): Promise<void> {
  if (!report.legacy) {
    await apiDelete(`/reports/${encodeURIComponent(report.id)}`)
    return
  }
  const owner = await currentOwner()
  if (!owner.userId) throw new Error('Sign in to delete this report.')
  const entries = await readLegacy(owner, true)
  const at = entries.findIndex((entry) => isLegacyEntryOf(entry, report))
  if (at < 0) return
  await setSetting(LEGACY_KEY, entries.filter((_, index) => index !== at), owner)
}
