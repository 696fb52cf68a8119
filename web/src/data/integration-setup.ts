import { apiPost, parseSettingValue, settingsList, settingsUpsert } from '../core/api'
import { appwriteAccount } from '../core/appwrite'
import { getOrganisationId } from '../core/identity'
import { isWebAddress } from './integration-validation'

export type SetupSystemType = 'custom' | 'sage' | 'sap' | 'google_sheets'
export type SetupGrantType = 'client_credentials' | 'password'

/** The systems the secure setup card offers, in its order. */
export const SETUP_SYSTEMS: readonly { value: SetupSystemType; label: string }[] = [
  { value: 'custom', label: 'Custom REST API' },
  { value: 'sage', label: 'Sage' },
  { value: 'sap', label: 'SAP' },
  { value: 'google_sheets', label: 'Google Sheets' },
]

/** What the card's form holds. Credentials never come pre-filled. */
export interface IntegrationSetupForm {
  name: string
  type: SetupSystemType
  grantType: SetupGrantType
  tokenUrl: string
  scope: string
  endpointLabel: string
  dataUrl: string
  method: 'GET' | 'POST'
  dataType: string
  responsePath: string
  clientId: string
  clientSecret: string
  apiKey: string
  username: string
  password: string
}

const INTEGRATIONS_KEY = 'integrations_config'

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback
}

/** The form from the agent's pre-filled values; anything missing or unknown takes its default. */
export function initialSetupForm(prefill: unknown): IntegrationSetupForm {
  const given = typeof prefill === 'object' && prefill !== null ? (prefill as Record<string, unknown>) : {}
  return {
    name: textOf(given.name),
    type: oneOf(given.type, SETUP_SYSTEMS.map((system) => system.value), 'custom'),
    grantType: oneOf(given.grantType, ['client_credentials', 'password'] as const, 'client_credentials'),
    tokenUrl: textOf(given.tokenUrl),
    scope: textOf(given.scope),
    endpointLabel: textOf(given.endpointLabel),
    dataUrl: textOf(given.dataUrl),
    method: oneOf(given.method, ['GET', 'POST'] as const, 'GET'),
    dataType: textOf(given.dataType),
    responsePath: textOf(given.responsePath) || 'data',
    clientId: '',
    clientSecret: '',
    apiKey: '',
    username: '',
    password: '',
  }
}

/** Why the form cannot be saved yet, or null. */
export function setupFormProblem(form: IntegrationSetupForm): string | null {
  if (form.name.trim() === '') return 'Enter a name for this integration.'
  if (form.dataUrl.trim() === '') return 'Enter the endpoint URL to connect.'
  if (!isWebAddress(form.dataUrl.trim())) return 'Enter the endpoint URL as an http or https address, such as https://api.example.com/orders.'
  if (form.tokenUrl.trim() !== '' && !isWebAddress(form.tokenUrl.trim())) return 'Enter the token URL as an http or https address, or leave it empty.'
  return null
}

/** A new record id: a random UUID, or a time-based id where the platform has no UUID generator. */
export function newIntegrationId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID()
  return `agent_${Date.now()}_${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`
}

/** The stored record: names and addresses trimmed, secrets exactly as typed. */
export function buildSetupRecord(form: IntegrationSetupForm, id: string): Record<string, unknown> {
  return {
    id,
    name: form.name.trim(),
    type: form.type,
    grantType: form.grantType,
    tokenUrl: form.tokenUrl.trim(),
    clientId: form.clientId.trim(),
    clientSecret: form.clientSecret,
    apiKey: form.apiKey,
    username: form.username.trim(),
    password: form.password,
    scope: form.scope.trim(),
    endpoints: [
      {
        id: `endpoint_${id}`,
        label: form.endpointLabel.trim() || form.name.trim(),
        dataUrl: form.dataUrl.trim(),
        method: form.method,
        headers: [],
        dataType: form.dataType.trim(),
        responsePath: form.responsePath.trim() || 'data',
      },
    ],
    enabled: true,
    ai_feed_enabled: true,
    push_to_knowledge: true,
    ai_objective: '',
    ai_instruction: '',
  }
}

/**
 * Stores the configuration in the user's workspace settings, first in the list, and writes the
 * audit entry (whose failure is ignored). Answers the saved name; failures raise.
 */
export async function saveSecureIntegration(form: IntegrationSetupForm): Promise<string> {
  const account = await appwriteAccount.get()
  const organisationId = await getOrganisationId(account.$id)
  const stored = await settingsList({ userId: account.$id, settingKey: INTEGRATIONS_KEY, limit: 1 }, true)
  const current = parseSettingValue<unknown>(stored[0], [])
  const record = buildSetupRecord(form, newIntegrationId())
  await settingsUpsert({
    userId: account.$id,
    organisationId,
    settingKey: INTEGRATIONS_KEY,
    settingValue: [record, ...(Array.isArray(current) ? current : [])],
  })
  try {
    await apiPost('/agent/audit', {
      action: 'integration.config_save',
      resource: record.name,
      summary: 'Integration configuration saved through secure chat setup',
      status: 'completed',
    })
  } catch {
    // The configuration is saved; a missing log entry does not undo that.
  }
  return String(record.name)
}
