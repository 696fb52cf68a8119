import { Query } from 'appwrite'
import { apiGet, getSetting } from '../core/api'
import { appwriteAccount, appwriteDatabases } from '../core/appwrite'
import { getOrganisationId } from '../core/identity'
import { isRecord } from '../core/json-record'
import { DATABASE_ID } from '../core/settings'
import { getNotificationStatus, type NotificationChannelStatus } from '../insights/notification-channels'
import type { NotificationPreferences } from '../insights/notification-preferences'
import { loadNotificationPreferences } from '../insights/preferences-store'
import type { UsageSummary } from '../shell/usage-rules'
import { analystModelStatusOf, type AnalystModelStatus } from './model-status'
import { DEFAULT_MAX_ITERATIONS } from './settings-rules'

export interface KnowledgeKeys {
  userId: string
  datasetId?: string
  apiKey?: string
  name?: string
  maxDocuments?: string
}

export interface AuditEntry {
  id?: string
  action?: string
  resource?: string
  summary?: string
  status?: string
  occurred_at?: string
  createdAt?: string
}

export interface AgentPreferences {
  defaultMode: 'agent' | 'chat'
  [field: string]: unknown
}

/** Everything the settings page shows, as its load sequence fills it. */
export interface SettingsSnapshot {
  userId: string
  email: string
  displayName: string
  organisationId?: string
  usage: UsageSummary | null
  workspaceName: string
  businessContext: string
  notifications: NotificationPreferences
  channels: NotificationChannelStatus | null
  agentPreferences: AgentPreferences
  maxIterations: number
  feedEnabled: boolean
  modelStatus: AnalystModelStatus | null
  keepOnThisMachine: boolean
  knowledgeKeys: KnowledgeKeys | null
  audit: AuditEntry[]
}

function text(value: unknown): string | undefined {
  if (typeof value === 'string' && value !== '') return value
  return typeof value === 'number' ? String(value) : undefined
}

/** The stored object's fields over the defaults; a stored null or non-object gives the defaults. */
function overlay<T extends object>(defaults: T, stored: unknown): T {
  return isRecord(stored) ? { ...defaults, ...stored } : { ...defaults }
}

async function quietly<T>(work: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await work()
  } catch {
    return fallback
  }
}

/** The first "llm_user_settings" document of the signed-in user; none when there is none or on any failure. */
export async function loadKnowledgeKeys(): Promise<KnowledgeKeys | null> {
  try {
    const account = await appwriteAccount.get()
    const { documents } = await appwriteDatabases.listDocuments(DATABASE_ID, 'llm_user_settings', [
      Query.equal('userId', account.$id),
      Query.limit(1),
    ])
    const document = documents[0] as Record<string, unknown> | undefined
    if (!document) return { userId: account.$id }
    return {
      userId: account.$id,
      datasetId: text(document.datasetId ?? document.dataset_id),
      apiKey: text(document.apiKey ?? document.api_key ?? document.difyApiKey),
      name: text(document.name),
      maxDocuments: text(document.maxDocuments ?? document.max_documents),
    }
  } catch {
    return null
  }
}

/** The agent action log: GET "/agent/audit?limit=25", its `data`. */
export async function loadAuditEntries(): Promise<AuditEntry[]> {
  const reply = await apiGet<{ data?: unknown } | null>('/agent/audit?limit=25')
  return Array.isArray(reply?.data) ? (reply.data.filter(isRecord) as AuditEntry[]) : []
}

/** The page's load sequence, one step after the other; only the account step may fail. */
export async function loadSettingsSnapshot(): Promise<SettingsSnapshot> {
  const account = await appwriteAccount.get()
  const userId = account.$id
  const organisationId = await getOrganisationId(userId)
  const organisationScope = organisationId ? { organisationId } : undefined

  const usage = organisationId
    ? await quietly(() => apiGet<UsageSummary | null>(`/ai/usage?organisationId=${encodeURIComponent(organisationId)}`), null)
    : null
  let workspaceName = ''
  let businessContext = ''
  if (organisationScope) {
    workspaceName = await quietly(async () => text((await appwriteDatabases.getDocument(DATABASE_ID, 'organisations', organisationScope.organisationId)).name) ?? '', '')
    const context = await getSetting<unknown>('workspace_context', organisationScope, {})
    businessContext = (isRecord(context) && text(context.description)) || ''
  }
  const notifications = await loadNotificationPreferences(userId, organisationId)
  const channels = await quietly<NotificationChannelStatus | null>(getNotificationStatus, null)
  const agentPreferences = overlay<AgentPreferences>({ defaultMode: 'agent' }, await getSetting<unknown>('agent_preferences', { userId }, null))
  let maxIterations = DEFAULT_MAX_ITERATIONS
  let feedEnabled = true
  let keepOnThisMachine = false
  if (organisationScope) {
    const agentSettings = overlay({ maxIterations: DEFAULT_MAX_ITERATIONS }, await getSetting<unknown>('agent_settings', organisationScope, null))
    maxIterations = typeof agentSettings.maxIterations === 'number' ? agentSettings.maxIterations : DEFAULT_MAX_ITERATIONS
    feedEnabled = (await getSetting<unknown>('ai_feed_enabled', organisationScope, true)) !== false
    keepOnThisMachine = (await getSetting<unknown>('keep_on_this_machine', organisationScope, false)) === true
  }
  const modelStatus = await quietly(async () => analystModelStatusOf(await apiGet<unknown>('/ai/model')), null)
  const knowledgeKeys = await loadKnowledgeKeys()
  const audit = organisationId ? await quietly(loadAuditEntries, []) : []
  return {
    userId,
    email: account.email,
    displayName: account.name ?? '',
    organisationId,
    usage: usage && typeof usage === 'object' ? usage : null,
    workspaceName,
    businessContext,
    notifications,
    channels,
    agentPreferences,
    maxIterations,
    feedEnabled,
    modelStatus,
    keepOnThisMachine,
    knowledgeKeys,
    audit,
  }
}
