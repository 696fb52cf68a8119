import { apiGet } from '../core/api'
import { selectAlertCandidates } from './alert-candidates'
import { parseInsightList } from './insight'
import { retryingLoader } from '../core/retrying-loader'
import type { AlertSession } from './insight-alert'
import { countUnreadInsights, hasSeenMap, INSIGHTS_READ_EVENT, loadSeenMap, saveSeenMap } from './insight-storage'
import type { NotificationPreferences } from './notification-preferences'

/** The alert's code is its own chunk: it loads with a poll that may alert, not with the first page. */
const loadInsightAlert = retryingLoader(() => import('./insight-alert'))

/** Wait between the end of one poll and the start of the next. */
export const INSIGHT_POLL_INTERVAL_MS = 300_000

export interface InsightPollingOptions {
  organisationId: string
  preferences: NotificationPreferences
  alertSession: AlertSession
  onUnreadCount: (count: number) => void
}

/**
 * Polls the organisation's latest insights now, then five minutes after each poll ends and whenever
 * the document becomes visible. Each poll updates the unread count, records the insights as seen
 * and alerts about the new ones. On the first run for an organisation on this machine (no seen map
 * yet) nothing alerts, so an existing backlog never floods the user. Returns the function that ends
 * the run.
 */
export function startInsightPolling({
  organisationId,
  preferences,
  alertSession,
  onUnreadCount,
}: InsightPollingOptions): () => void {
  const baseline = !hasSeenMap(organisationId)
  let seen = loadSeenMap(organisationId)
  let cancelled = false
  let pendingWait: ReturnType<typeof setTimeout> | undefined

  const cancelWait = (): void => {
    clearTimeout(pendingWait)
    pendingWait = undefined
  }

  const poll = async (): Promise<void> => {
    try {
      const response = await apiGet('/ai/insights?limit=50')
      if (cancelled) return
      // Loaded before the seen map is read: a load that fails leaves the insights to the next poll.
      const alerts = preferences.proactive ? await loadInsightAlert() : null
      if (cancelled) return
      const insights = parseInsightList(response)
      onUnreadCount(countUnreadInsights(organisationId, insights))
      // No waiting between reading and storing the seen map: an overlapping poll never alerts twice.
      const selection = selectAlertCandidates(insights, seen, baseline, preferences.minSeverity)
      seen = selection.seen
      saveSeenMap(organisationId, seen)
      if (selection.candidates.length > 0 && alerts) {
        await alerts.raiseInsightAlert(selection.candidates, preferences, alertSession)
      }
    } catch {
      // A failed poll is silent; the count keeps its last value and the next poll follows.
    }
    if (cancelled) return
    cancelWait()
    pendingWait = setTimeout(() => {
      pendingWait = undefined
      void poll()
    }, INSIGHT_POLL_INTERVAL_MS)
  }

  const onVisibilityChange = (): void => {
    if (document.visibilityState !== 'visible') return
    cancelWait()
    void poll()
  }
  const onInsightsRead = (): void => onUnreadCount(0)

  void poll()
  document.addEventListener('visibilitychange', onVisibilityChange)
  window.addEventListener(INSIGHTS_READ_EVENT, onInsightsRead)

  return () => {
    cancelled = true
    cancelWait()
    document.removeEventListener('visibilitychange', onVisibilityChange)
    window.removeEventListener(INSIGHTS_READ_EVENT, onInsightsRead)
  }
}
