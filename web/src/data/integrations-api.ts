import { apiPost, parseSettingValue, settingsList, settingsUpsert } from '../core/api'
import { appwriteAccount } from '../core/appwrite'
import { getOrganisationId } from '../core/identity'
import type { FetchResponse, KnowledgeSyncResponse, TestResponse } from './integration-actions'
import { integrationEntries } from './integration-entries'
import { INTEGRATIONS_CONFIG_KEY as SETTING_KEY, type IntegrationConfig } from './integration-types'

export interface IntegrationsState {
  userId: string
  organisationId?: string
  list: IntegrationConfig[]
}

/** Who the list belongs to; the organisation id may be missing. */
export type IntegrationsOwner = Omit<IntegrationsState, 'list'>

/**
 * The stored integration list of `owner`: the user-scope setting first (read strictly, so a failed
 * read fails the caller), then the organisation's. The first value that decodes to an array gives
 * the list; a value that is not JSON decodes to the empty list and so ends the search too.
 */
export async function readIntegrations(owner: IntegrationsOwner): Promise<IntegrationConfig[]> {
  const { userId, organisationId } = owner
  const candidates = [
    { present: Boolean(userId), read: () => settingsList({ userId, settingKey: SETTING_KEY, limit: 1 }, true) },
    {
      present: Boolean(organisationId),
      read: () => settingsList({ organisationId, settingKey: SETTING_KEY, limit: 1 }, false),
    },
  ]
  for (const candidate of candidates) {
    if (!candidate.present) continue
    const [record] = await candidate.read()
    if (!record) continue
    const value = parseSettingValue<unknown>(record, [])
    if (Array.isArray(value)) return integrationEntries(value).map((entry) => ({ ...entry, endpoints: entry.endpoints ?? [] }))
  }
  return []
}

/** The signed-in user, the organisation and their stored integration list. */
export async function loadIntegrations(): Promise<IntegrationsState> {
  const account = await appwriteAccount.get()
  const userId = account.$id
  const organisationId = await getOrganisationId(userId)
  return { userId, organisationId, list: await readIntegrations({ userId, organisationId }) }
}

export async function storeIntegrations(state: IntegrationsOwner, list: IntegrationConfig[]): Promise<void> {
  if (!state.userId) throw new Error('Not signed in')
  await settingsUpsert({
    userId: state.userId,
    ...(state.organisationId ? { organisationId: state.organisationId } : {}),
    settingKey: SETTING_KEY,
    settingValue: list,
  })
}

/** Writes an entry of the agent action log; a failure never fails the action that wrote it. */
export async function recordIntegrationAudit(action: string, resource: string | undefined, summary: string): Promise<void> {
  try {
    await apiPost('/agent/audit', { action, resource: resource ?? '', summary, status: 'completed' })
  } catch {
    // The action itself succeeded; the log entry is best effort.
  }
}

export function testIntegration(integrationId: string): Promise<TestResponse> {
  return apiPost<TestResponse>('/integrations/test', { integrationId })
}

export function fetchIntegration(integrationId: string): Promise<FetchResponse> {
  return apiPost<FetchResponse>('/integrations/sync', { integrationId })
}

export function syncIntegrationKnowledge(integrationId: string, organisationId?: string): Promise<KnowledgeSyncResponse> {
  return apiPost<KnowledgeSyncResponse>('/integrations/sync-knowledge', { integrationId, organisationId })
}
