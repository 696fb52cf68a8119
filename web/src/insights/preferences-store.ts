import { getSetting, setSetting } from '../core/api'
import {
  NOTIFICATION_PREFERENCES_KEY,
  normalizeNotificationPreferences,
  type NotificationPreferences,
} from './notification-preferences'

function preferencesScope(userId: string, organisationId?: string | null) {
  return organisationId ? { userId, organisationId } : { userId }
}

/** The user's stored preferences, complete; a missing or unreadable setting gives the defaults. */
export async function loadNotificationPreferences(
  userId: string,
  organisationId?: string | null,
): Promise<NotificationPreferences> {
  const stored: unknown = await getSetting(NOTIFICATION_PREFERENCES_KEY, preferencesScope(userId, organisationId), null)
  return normalizeNotificationPreferences(stored)
}

/** Stores the preferences as given; failures raise the REST client's error. */
export async function saveNotificationPreferences(
  preferences: NotificationPreferences,
  userId: string,
  organisationId?: string | null,
): Promise<void> {
  await setSetting(NOTIFICATION_PREFERENCES_KEY, preferences, preferencesScope(userId, organisationId))
}
