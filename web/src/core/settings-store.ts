import { ApiError } from './api-error'
import { apiGet, apiPost } from './rest-client'

/** Whose setting it is: a user, an organisation or both. */
export interface SettingScope {
  userId?: string
  organisationId?: string
}

/** A stored setting as the REST API returns it; only its value is read. */
export interface SettingRecord {
  setting_value?: unknown
  [member: string]: unknown
}

export interface SettingsQuery extends SettingScope {
  settingKey?: string
  keyStartsWith?: string
  limit?: number
}

export interface SettingUpsert extends SettingScope {
  settingKey: string
  settingValue: unknown
}

/** Query members in the order the API receives them; absent, empty and zero values are left out. */
const QUERY_ORDER = ['userId', 'organisationId', 'settingKey', 'keyStartsWith', 'limit'] as const

function settingsQueryString(query: SettingsQuery): string {
  return QUERY_ORDER.filter((name) => query[name])
    .map((name) => `${name}=${encodeURIComponent(String(query[name]))}`)
    .join('&')
}

/** Only the ids that are present; empty ids do not count as a scope. */
function scopeMembers(scope: SettingScope): SettingScope {
  return {
    ...(scope.userId ? { userId: scope.userId } : {}),
    ...(scope.organisationId ? { organisationId: scope.organisationId } : {}),
  }
}

/**
 * Lists the settings matching `query`. A failed call gives an empty list unless `strict` is set:
 * callers that write a read list back whole must pass strict, so a failed read cannot overwrite data.
 */
export async function settingsList(query: SettingsQuery = {}, strict = false): Promise<SettingRecord[]> {
  try {
    const result = await apiGet<{ documents?: unknown } | null>(`/settings?${settingsQueryString(query)}`)
    return Array.isArray(result?.documents) ? (result.documents as SettingRecord[]) : []
  } catch (error) {
    if (strict) throw error
    return []
  }
}

/** Creates the setting for the key and scope, or replaces its value; answers the stored record. */
export async function settingsUpsert(body: SettingUpsert): Promise<SettingRecord | null> {
  const result = await apiPost<{ document?: SettingRecord } | null>('/settings', {
    ...scopeMembers(body),
    settingKey: body.settingKey,
    settingValue: body.settingValue,
  })
  return result?.document ?? null
}

/** Decodes a setting's value: stored as JSON text or already decoded by the server. */
export function parseSettingValue<T>(record: SettingRecord | null | undefined, fallback: T): T {
  if (!record) return fallback
  const value = record.setting_value
  if (typeof value !== 'string') return value === null || value === undefined ? fallback : (value as T)
  try {
    return JSON.parse(value) as T
  } catch {
    return fallback
  }
}

export async function getSetting<T = unknown>(
  key: string,
  scope: SettingScope = {},
  fallback: T = null as T,
  strict = false,
): Promise<T> {
  const [record] = await settingsList({ ...scope, settingKey: key, limit: 1 }, strict)
  return parseSettingValue(record, fallback)
}

export async function setSetting(key: string, value: unknown, scope: SettingScope): Promise<void> {
  if (!scope.userId && !scope.organisationId) throw new ApiError('A user or organisation id is required', 400)
  await settingsUpsert({ ...scope, settingKey: key, settingValue: value })
}
