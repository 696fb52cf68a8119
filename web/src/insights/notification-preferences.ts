import { asRecord } from '../core/json-record'
/** Lowest severity that raises an alert. */
export type MinSeverity = 'low' | 'medium' | 'high'

/** How the user wants to hear about new insights; one record per user and organisation. */
export interface NotificationPreferences {
  /** Master switch: poll for insights and alert about new ones. */
  proactive: boolean
  /** Show desktop notifications in addition to the in-app toast. */
  native: boolean
  minSeverity: MinSeverity
  email: { enabled: boolean; address: string }
  telegram: { enabled: boolean; chatId: string }
}

export const DEFAULT_NOTIFICATION_PREFERENCES: NotificationPreferences = {
  proactive: true,
  native: true,
  minSeverity: 'medium',
  email: { enabled: false, address: '' },
  telegram: { enabled: false, chatId: '' },
}

/** Setting key under which the preferences are stored. */
export const NOTIFICATION_PREFERENCES_KEY = 'notification_preferences'

/** Text as stored, a number as its decimal text; anything else is empty. */
function asTrimmedText(value: unknown): string {
  if (typeof value === 'string') return value.trim()
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return ''
}

function asMinSeverity(value: unknown): MinSeverity {
  const text = typeof value === 'string' ? value.toLowerCase() : ''
  return text === 'high' || text === 'low' ? text : 'medium'
}

/**
 * Turns any stored or served value into a complete record. Switches that default to on stay on
 * unless stored as exactly false; channels stay off unless stored as exactly true. The older
 * top-level `emailDigest` flag also turns the email channel on.
 */
export function normalizeNotificationPreferences(value: unknown): NotificationPreferences {
  const stored = asRecord(value)
  const email = asRecord(stored.email)
  const telegram = asRecord(stored.telegram)
  return {
    proactive: stored.proactive !== false,
    native: stored.native !== false,
    minSeverity: asMinSeverity(stored.minSeverity),
    email: {
      enabled: email.enabled === true || stored.emailDigest === true,
      address: asTrimmedText(email.address),
    },
    telegram: {
      enabled: telegram.enabled === true,
      chatId: asTrimmedText(telegram.chatId),
    },
  }
}
