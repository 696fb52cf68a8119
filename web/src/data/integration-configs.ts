import { settingsList } from '../core/api'
import type { SettingRecord } from '../core/settings-store'
import { integrationEntries } from './integration-entries'
import { INTEGRATIONS_CONFIG_KEY, type IntegrationConfig } from './integration-types'

/** Who the list belongs to; the organisation id may be empty. */
export interface ConfigOwner {
  userId: string
  organisationId?: string
}

/** The configuration list held by a setting, or nothing when its value is not a JSON array. */
function configListOf(record: SettingRecord): IntegrationConfig[] | undefined {
  let value = record.setting_value
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value)
    } catch {
      return undefined
    }
  }
  return Array.isArray(value) ? integrationEntries(value) : undefined
}

/**
 * The workspace's configuration list: the organisation-and-user setting first, then the user's
 * own. Without `strict` a failed read counts as no setting and the result is never an error;
 * with `strict` (for callers that write the list back whole) a failed read is raised, so that
 * a list that could not be read is never overwritten.
 */
export async function readIntegrationConfigs(owner: ConfigOwner, strict = false): Promise<IntegrationConfig[]> {
  const candidates = [
    { userId: owner.userId, organisationId: owner.organisationId || undefined },
    { userId: owner.userId },
  ]
  for (const scope of candidates) {
    const [record] = await settingsList({ ...scope, settingKey: INTEGRATIONS_CONFIG_KEY, limit: 1 }, strict)
    const list = record ? configListOf(record) : undefined
    if (list) return list
  }
  return []
}
