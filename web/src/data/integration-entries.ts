import { isRecord, type JsonRecord } from '../core/json-record'
import type { IntegrationConfig, IntegrationEndpoint } from './integration-types'

/** Members of an integration that the pages read as text. */
const CONFIG_TEXT_MEMBERS = [
  'name',
  'type',
  'grantType',
  'tokenUrl',
  'clientId',
  'clientSecret',
  'apiKey',
  'username',
  'password',
  'scope',
  'ai_objective',
  'ai_instruction',
  'lastSyncAt',
  'lastSyncStatus',
  'lastKbSyncAt',
  'lastKbSyncStatus',
  'lastKbSyncMessage',
] as const
const CONFIG_FLAG_MEMBERS = ['enabled', 'ai_feed_enabled', 'push_to_knowledge'] as const
const ENDPOINT_TEXT_MEMBERS = ['label', 'dataUrl', 'method', 'dataType', 'responsePath', 'lastSyncAt', 'lastSyncStatus', 'lastSyncMessage'] as const

function warn(text: string, value: unknown): void {
  console.warn(`[integrations] ${text}`, value)
}

/** The record without the listed members whose value is not of the expected kind. */
function withTypedMembers(record: JsonRecord, members: readonly string[], kind: 'string' | 'boolean', where: string): JsonRecord {
  const kept = { ...record }
  for (const member of members) {
    if (!(member in kept) || kept[member] === undefined || typeof kept[member] === kind) continue
    warn(`dropped ${where}.${member}: not a ${kind}`, kept[member])
    delete kept[member]
  }
  return kept
}

function hasId(record: JsonRecord): boolean {
  return typeof record.id === 'string' && record.id !== ''
}

function endpointEntries(value: unknown, owner: string): IntegrationEndpoint[] {
  if (!Array.isArray(value)) {
    warn(`dropped the endpoints of "${owner}": not a list`, value)
    return []
  }
  return value.flatMap((endpoint: unknown) => {
    if (!isRecord(endpoint) || !hasId(endpoint)) {
      warn(`dropped an endpoint of "${owner}" without an id`, endpoint)
      return []
    }
    const typed = withTypedMembers(endpoint, ENDPOINT_TEXT_MEMBERS, 'string', 'endpoint')
    if (typed.headers !== undefined && !Array.isArray(typed.headers)) {
      warn('dropped endpoint.headers: not a list', typed.headers)
      delete typed.headers
    }
    return [typed as IntegrationEndpoint]
  })
}

/**
 * The integrations of a stored `integrations_config` list: each entry is an object with a text id,
 * its text and flag members of their kind and a list of endpoints with ids. Anything else is left
 * out with a warning, so that no page shows or acts on it; unknown members are kept, and so is a
 * missing endpoint list.
 */
export function integrationEntries(values: readonly unknown[]): IntegrationConfig[] {
  return values.flatMap((value) => {
    if (!isRecord(value) || !hasId(value)) {
      warn('dropped an integration without an id', value)
      return []
    }
    const typed = withTypedMembers(withTypedMembers(value, CONFIG_TEXT_MEMBERS, 'string', 'integration'), CONFIG_FLAG_MEMBERS, 'boolean', 'integration')
    if (typed.endpoints === undefined) return [typed as IntegrationConfig]
    return [{ ...typed, endpoints: endpointEntries(typed.endpoints, String(typed.name ?? typed.id)) } as IntegrationConfig]
  })
}
