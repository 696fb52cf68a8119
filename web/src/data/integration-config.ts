import type { IntegrationConfig, IntegrationEndpoint } from './integration-types'

export const INTEGRATION_TYPES = [
  { value: 'sage', label: 'Sage (Accounting / ERP)', grantType: 'password' },
  { value: 'sap', label: 'SAP', grantType: 'client_credentials' },
  { value: 'google_sheets', label: 'Google Sheets', grantType: 'client_credentials' },
  { value: 'custom', label: 'Custom REST API', grantType: 'client_credentials' },
] as const

export const METHOD_OPTIONS = [
  { value: 'GET', label: 'GET' },
  { value: 'POST', label: 'POST' },
] as const

export function defaultGrantType(type: string): string {
  return INTEGRATION_TYPES.find((entry) => entry.value === type)?.grantType ?? 'client_credentials'
}

/** 8 random base-36 characters. */
export function randomBase36Id(length = 8, random: () => number = Math.random): string {
  let id = ''
  while (id.length < length) id += Math.floor(random() * 36).toString(36)
  return id
}

/** The connection fields of a source that has none yet (a new integration, an imported file). */
export const NO_CREDENTIALS = {
  tokenUrl: '',
  clientId: '',
  clientSecret: '',
  apiKey: '',
  username: '',
  password: '',
  scope: '',
} as const

export function newEndpoint(): IntegrationEndpoint {
  return { id: randomBase36Id(), label: '', dataUrl: '', method: 'POST', headers: [], dataType: '', responsePath: 'data' }
}

export function newIntegration(): IntegrationConfig {
  return {
    id: randomBase36Id(),
    name: '',
    type: 'custom',
    grantType: defaultGrantType('custom'),
    ...NO_CREDENTIALS,
    endpoints: [newEndpoint()],
    enabled: true,
    ai_feed_enabled: true,
    push_to_knowledge: true,
    ai_objective: '',
    ai_instruction: '',
  }
}

/** The record's endpoints, empty when it has none or a stored value that is no list. */
export function endpointsOf(record: IntegrationConfig): IntegrationEndpoint[] {
  return Array.isArray(record.endpoints) ? record.endpoints : []
}
