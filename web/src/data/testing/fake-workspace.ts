import { API_URL, APPWRITE_ENDPOINT, DATABASE_ID } from '../../core/settings'
import { fakeAppwrite, type FakeAccount } from '../../test/fake-appwrite'
import { SIGNED_IN_USER } from '../../test/fake-services'
import { jsonResponse, stubPageFetch } from '../../test/page-fetch'

/** One stored setting of the fake REST API. */
export interface FakeSetting {
  user_id?: string
  organisation_id?: string
  setting_key: string
  setting_value: unknown
}

type Document = Record<string, unknown>

interface ParsedQuery {
  method: string
  attribute?: string
  values?: unknown[]
}

const DOCUMENTS_PATH = new RegExp(`^/databases/${DATABASE_ID}/collections/([^/]+)/documents$`)

function queriesOf(url: URL): ParsedQuery[] {
  return [...url.searchParams.entries()]
    .filter(([name]) => name.startsWith('queries['))
    .map(([, value]) => JSON.parse(value) as ParsedQuery)
}

function applyQueries(documents: Document[], queries: ParsedQuery[]): Document[] {
  let result = [...documents]
  for (const query of queries) {
    if (query.method === 'equal') result = result.filter((document) => query.values?.includes(document[query.attribute!]))
    if (query.method === 'orderDesc') result.sort((a, b) => String(b[query.attribute!]).localeCompare(String(a[query.attribute!])))
  }
  const limit = queries.find((query) => query.method === 'limit')?.values?.[0]
  return typeof limit === 'number' ? result.slice(0, limit) : result
}

/**
 * Both servers of a signed-in workspace, answering the page's fetch: the Appwrite account,
 * memberships and document collections, and the REST API's settings and knowledge routes.
 * Failures can be queued per kind of call.
 */
/** A request body as text: sent as a string, or as bytes already encoded (the batches of an import). */
export const requestBodyText = (body: BodyInit): string => (ArrayBuffer.isView(body) ? new TextDecoder().decode(body) : String(body))

export function fakeWorkspace(options: { account?: FakeAccount | null; organisationId?: string } = {}) {
  const account = options.account === undefined ? SIGNED_IN_USER : options.account
  const organisationId = options.organisationId ?? 'org-1'
  const appwrite = fakeAppwrite(account, account && organisationId ? { [account.$id]: organisationId } : {})
  const collections: Record<string, Document[]> = { integration_data: [], llm_user_settings: [] }
  const settings: FakeSetting[] = []
  const knowledgeRequests: Record<string, unknown>[] = []
  /** Status codes answered, one each, to the next document writes. */
  const documentWriteFailures: { status: number; message: string }[] = []
  const state = {
    failSettingsRead: false,
    failSettingsWrite: false,
    knowledgeAnswer: { document: { id: 'doc-1' } } as unknown,
    /** Refuses a document write with this message when it gives one. */
    refuseDocument: (_data: Document): string | undefined => undefined,
    /** Answers REST calls the fake does not know itself (POST bodies decoded); undefined gives 404. */
    restRoute: (_path: string, _body: Record<string, unknown>, _method: string): Response | Promise<Response | undefined> | undefined => undefined,
  }
  let created = 0

  function appwriteDocuments(url: URL, init: RequestInit | undefined): Response | undefined {
    const path = url.pathname.slice(new URL(APPWRITE_ENDPOINT).pathname.length)
    const match = DOCUMENTS_PATH.exec(path)
    if (!match || match[1] === 'user_organisations') return undefined
    const collection = (collections[match[1]] ??= [])
    if ((init?.method ?? 'GET') === 'GET') {
      const queries = queriesOf(url)
      // As Appwrite does, `total` counts every match, not only the page returned.
      const total = applyQueries(collection, queries.filter((query) => query.method !== 'limit')).length
      return jsonResponse({ total, documents: applyQueries(collection, queries) })
    }
    const failure = documentWriteFailures.shift()
    if (failure) return jsonResponse({ message: failure.message, code: failure.status, type: 'fake' }, failure.status)
    const body = JSON.parse(String(init?.body)) as { documentId: string; data: Document }
    const refusal = state.refuseDocument(body.data)
    if (refusal) return jsonResponse({ message: refusal, code: 400, type: 'fake' }, 400)
    created += 1
    const document = { ...body.data, $id: body.documentId, $createdAt: new Date(Date.UTC(2026, 0, 1, 0, 0, created)).toISOString() }
    collection.push(document)
    return jsonResponse(document, 201)
  }

  async function restApi(url: URL, init: RequestInit | undefined): Promise<Response> {
    const path = url.pathname.slice(new URL(API_URL).pathname.length)
    const method = init?.method ?? 'GET'
    if (path === '/settings' && method === 'GET') {
      if (state.failSettingsRead) return jsonResponse({ error: 'Settings are unavailable' }, 503)
      const query = Object.fromEntries(url.searchParams)
      const found = settings.filter(
        (setting) =>
          setting.setting_key === query.settingKey &&
          (!query.userId || setting.user_id === query.userId) &&
          (!query.organisationId || setting.organisation_id === query.organisationId),
      )
      return jsonResponse({ documents: found.slice(0, Number(query.limit ?? 1000)) })
    }
    if (path === '/settings' && method === 'POST') {
      if (state.failSettingsWrite) return jsonResponse({ error: 'Settings cannot be written' }, 503)
      const body = JSON.parse(String(init?.body)) as { userId?: string; organisationId?: string; settingKey: string; settingValue: unknown }
      const existing = settings.find(
        (setting) => setting.user_id === body.userId && setting.organisation_id === body.organisationId && setting.setting_key === body.settingKey,
      )
      const value = JSON.stringify(body.settingValue)
      if (existing) existing.setting_value = value
      else settings.push({ user_id: body.userId, organisation_id: body.organisationId, setting_key: body.settingKey, setting_value: value })
      return jsonResponse({ document: { setting_value: value } })
    }
    const body = method === 'POST' && init?.body ? (JSON.parse(requestBodyText(init.body)) as Record<string, unknown>) : {}
    if (path === '/agent/knowledge' && method === 'POST') {
      knowledgeRequests.push(body)
      return (await state.restRoute(path, body, method)) ?? jsonResponse(state.knowledgeAnswer)
    }
    return (await state.restRoute(path, body, method)) ?? jsonResponse({ error: 'Not found' }, 404)
  }

  const calls = stubPageFetch((target, init) => {
    const url = new URL(target)
    if (target.startsWith(API_URL)) return restApi(url, init)
    return appwriteDocuments(url, init) ?? appwrite.answer(target, init) ?? jsonResponse({ message: 'unknown' }, 404)
  })

  /** The stored configuration list of a scope, decoded. */
  const configList = (scope: { userId?: string; organisationId?: string }): unknown => {
    const found = settings.find(
      (setting) => setting.setting_key === 'integrations_config' && setting.user_id === scope.userId && setting.organisation_id === scope.organisationId,
    )
    return found ? JSON.parse(String(found.setting_value)) : undefined
  }

  return { account, organisationId, collections, settings, knowledgeRequests, documentWriteFailures, state, calls, configList }
}
