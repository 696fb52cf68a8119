import { APPWRITE_ENDPOINT, DATABASE_ID } from '../core/settings'
import { jsonResponse } from './page-fetch'

export interface FakeAccount {
  $id: string
  email: string
  name: string
}

/** What the fake Appwrite server knows and what it was asked. */
export interface FakeAppwriteState {
  /** The account of the current session; null for a guest. */
  account: FakeAccount | null
  /** Organisation id of each user with a membership. */
  memberships: Record<string, string>
  jwtsIssued: number
  accountReads: number
  /** User ids of the membership lookups, in order. */
  membershipLookups: string[]
  /** The raw query parameters of each membership lookup. */
  membershipQueries: string[][]
}

const MEMBERSHIPS_PATH = `/databases/${DATABASE_ID}/collections/user_organisations/documents`

const unauthorized = (): Response =>
  jsonResponse({ message: 'User (role: guests) missing scope (account)', code: 401, type: 'general_unauthorized_scope' }, 401)

function membershipQueries(url: URL): string[] {
  return [...url.searchParams.entries()].filter(([name]) => name.startsWith('queries[')).map(([, value]) => value)
}

function equalValue(queries: string[], attribute: string): string | undefined {
  for (const text of queries) {
    const query = JSON.parse(text) as { method: string; attribute?: string; values?: unknown[] }
    if (query.method === 'equal' && query.attribute === attribute) return String(query.values?.[0])
  }
  return undefined
}

/**
 * The account and membership endpoints of an Appwrite server, answering the page's fetch.
 * `answer` returns undefined for URLs outside the Appwrite endpoint.
 */
export function fakeAppwrite(account: FakeAccount | null, memberships: Record<string, string> = {}) {
  const state: FakeAppwriteState = { account, memberships, jwtsIssued: 0, accountReads: 0, membershipLookups: [], membershipQueries: [] }

  function answer(target: string, init?: RequestInit): Response | undefined {
    if (!target.startsWith(APPWRITE_ENDPOINT)) return undefined
    const url = new URL(target)
    const path = url.pathname.slice(new URL(APPWRITE_ENDPOINT).pathname.length)
    const method = init?.method ?? 'GET'
    if (method === 'GET' && path === '/account') {
      state.accountReads += 1
      return state.account ? jsonResponse(state.account) : unauthorized()
    }
    if (method === 'POST' && path === '/account/jwts') {
      if (!state.account) return unauthorized()
      state.jwtsIssued += 1
      return jsonResponse({ jwt: `jwt-${state.jwtsIssued}` }, 201)
    }
    if (method === 'GET' && path === MEMBERSHIPS_PATH) {
      const queries = membershipQueries(url)
      const userId = equalValue(queries, 'user_id') ?? ''
      state.membershipQueries.push(queries)
      state.membershipLookups.push(userId)
      const organisationId = state.memberships[userId]
      const documents = organisationId ? [{ $id: `membership-${userId}`, user_id: userId, organisation_id: organisationId }] : []
      return jsonResponse({ total: documents.length, documents })
    }
    return jsonResponse({ message: 'Route not found', code: 404, type: 'general_route_not_found' }, 404)
  }

  return { state, answer }
}
