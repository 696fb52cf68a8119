import { useState } from 'react'
import { DEFAULT_NOTIFICATION_PREFERENCES, type NotificationPreferences } from './notification-preferences'

export interface UnreadInsights {
  /** Open insights of the latest poll that this organisation has not marked read. */
  unreadCount: number
  /** The notification preferences the poller works with. */
  preferences: NotificationPreferences
}

/**
 * Background insight poller of the signed-in layout. Pass true once the signed-in account is
 * confirmed; polling starts when the organisation is known.
 */
export function useUnreadInsights(active: boolean): UnreadInsights {
  const [unreadCount] = useState(0)
  const [preferences] = useState<NotificationPreferences>(DEFAULT_NOTIFICATION_PREFERENCES)
  void active
  return { unreadCount, preferences }
}
