import { useEffect, useRef, useState } from 'react'
import { appwriteAccount } from '../core/appwrite'
import { getOrganisationId } from '../core/identity'
import type { AlertSession } from './insight-alert'
import { startInsightPolling } from './insight-poller'
import { DEFAULT_NOTIFICATION_PREFERENCES, type NotificationPreferences } from './notification-preferences'
import { loadNotificationPreferences } from './preferences-store'

export interface UnreadInsights {
  /** Open insights of the latest poll that this organisation has not marked read. */
  unreadCount: number
  /** The notification preferences the poller works with. */
  preferences: NotificationPreferences
}

interface PollingTarget {
  organisationId: string
  preferences: NotificationPreferences
}

/** The signed-in user's organisation and preferences; null for a user without an organisation. */
async function loadPollingTarget(): Promise<PollingTarget | null> {
  const account = await appwriteAccount.get()
  const organisationId = await getOrganisationId(account.$id)
  if (!organisationId) return null
  return { organisationId, preferences: await loadNotificationPreferences(account.$id, organisationId) }
}

/**
 * Background insight poller of the signed-in layout. Pass true once the signed-in account is
 * confirmed; polling starts when the organisation is known and ends when the layout unmounts.
 * Preferences are read once per mount.
 */
export function useUnreadInsights(active: boolean): UnreadInsights {
  const [target, setTarget] = useState<PollingTarget | null>(null)
  const [unreadCount, setUnreadCount] = useState(0)
  // The desktop permission prompt runs at most once while this layout is mounted.
  const alertSession = useRef<AlertSession>({ permissionAsked: false })

  useEffect(() => {
    if (!active) return
    let unmounted = false
    loadPollingTarget()
      .then((loaded) => {
        if (!unmounted && loaded) setTarget(loaded)
      })
      .catch(() => {
        // Without an account or organisation there is nothing to poll for this mount.
      })
    return () => {
      unmounted = true
    }
  }, [active])

  useEffect(() => {
    if (!active || !target) return
    return startInsightPolling({
      organisationId: target.organisationId,
      preferences: target.preferences,
      alertSession: alertSession.current,
      onUnreadCount: setUnreadCount,
    })
  }, [active, target])

  return { unreadCount, preferences: target?.preferences ?? DEFAULT_NOTIFICATION_PREFERENCES }
}
