import { showToast } from '../ui/toast'
import type { Insight } from './insight'
import type { NotificationPreferences } from './notification-preferences'
import { ensureDesktopNotificationPermission, showDesktopNotification } from './desktop-notifications'

/** How long the in-app alert stays on screen. */
export const INSIGHT_ALERT_DURATION_MS = 12_000

/** Number of insights listed in an alert's body; the title counts all of them. */
const ALERT_BODY_LINES = 3

/** State of one poller's lifetime that the alert needs: the permission prompt runs only once. */
export interface AlertSession {
  permissionAsked: boolean
}

export function insightAlertTitle(candidates: readonly Insight[]): string {
  return candidates.length === 1 ? (candidates[0].title ?? '') : `${candidates.length} new insights from Halvex`
}

/** One line per listed insight: "[SEVERITY] title", a missing severity reading MEDIUM. */
export function insightAlertBody(candidates: readonly Insight[]): string {
  return candidates
    .slice(0, ALERT_BODY_LINES)
    .map((insight) => `[${(insight.severity || 'medium').toUpperCase()}] ${insight.title ?? ''}`)
    .join('\n')
}

/** Where the alert's "View" and a click on its desktop notification lead: the AI feed. */
const FEED_ROUTE = '#/feed'

/**
 * Tells the user about newly seen insights: a desktop notification when they want one (inside the
 * desktop host; a click on it focuses the window on the AI feed) and, in every case, a toast whose
 * "View" action opens the AI feed.
 */
export async function raiseInsightAlert(
  candidates: readonly Insight[],
  preferences: NotificationPreferences,
  session: AlertSession,
): Promise<void> {
  const title = insightAlertTitle(candidates)
  const body = insightAlertBody(candidates)
  if (preferences.native) {
    if (!session.permissionAsked) {
      session.permissionAsked = true
      await ensureDesktopNotificationPermission()
    }
    await showDesktopNotification(title, body, FEED_ROUTE)
  }
  await showToast(title, {
    description: body,
    duration: INSIGHT_ALERT_DURATION_MS,
    action: {
      label: 'View',
      onClick: () => {
        window.location.hash = FEED_ROUTE
      },
    },
  })
}
