import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as api from './api'
import { API_URL, ApiError, apiDelete, apiGet, apiPost, apiPut, apiRequest, clearAuthCache, getAuthHeader } from './api'
import { fakeServices, SIGNED_IN_USER } from '../test/fake-services'
import { jsonResponse, sentHeader } from '../test/page-fetch'

let services: ReturnType<typeof fakeServices>

beforeEach(() => {
  clearAuthCache()
  services = fakeServices()
  services.serve(() => jsonResponse({ ok: true }))
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('REST client module', () => {
  it('exports exactly its fourteen names', () => {
    expect(Object.keys(api).sort()).toEqual(
      ['API_URL', 'ApiError', 'apiDelete', 'apiGet', 'apiPost', 'apiPut', 'apiRequest', 'clearAuthCache', 'getAuthHeader',
        'getSetting', 'parseSettingValue', 'setSetting', 'settingsList', 'settingsUpsert'].sort(),
    )
  })
})

describe('JWT header cache', () => {
  it('reuses one JWT for 5 minutes and creates a new one afterwards', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(1_000_000)
    await apiGet('/ai/usage')
    vi.setSystemTime(1_000_000 + 299_999)
    await apiGet('/ai/usage')
    expect(services.appwrite.state.jwtsIssued).toBe(1)
    vi.setSystemTime(1_000_000 + 300_000)
    await apiGet('/ai/usage')
    expect(services.appwrite.state.jwtsIssued).toBe(2)
    expect(services.restCalls().map((call) => sentHeader(call, 'X-Appwrite-JWT'))).toEqual(['jwt-1', 'jwt-1', 'jwt-2'])
  })

  it('sends no JWT without a session and caches nothing', async () => {
    services.appwrite.state.account = null
    expect(await getAuthHeader()).toEqual({})
    await apiGet('/ai/usage')
    expect(sentHeader(services.restCalls()[0], 'X-Appwrite-JWT')).toBeNull()
    services.appwrite.state.account = SIGNED_IN_USER
    expect(await getAuthHeader()).toEqual({ 'X-Appwrite-JWT': 'jwt-1' })
  })

  it('builds a new JWT when forced or after clearAuthCache', async () => {
    await getAuthHeader()
    expect(await getAuthHeader(true)).toEqual({ 'X-Appwrite-JWT': 'jwt-2' })
    clearAuthCache()
    expect(await getAuthHeader()).toEqual({ 'X-Appwrite-JWT': 'jwt-3' })
  })
})

describe('apiRequest', () => {
  it('sends JSON content type, the JWT and credentials; caller headers win', async () => {
    await apiGet('/notifications')
    await apiRequest('/reports', { method: 'GET', headers: { 'content-type': 'text/csv', 'X-Appwrite-JWT': 'own' } })
    const [plain, own] = services.restCalls()
    expect(plain.url).toBe(`${API_URL}/notifications`)
    expect(plain.init?.credentials).toBe('include')
    expect([sentHeader(plain, 'Content-Type'), sentHeader(plain, 'X-Appwrite-JWT')]).toEqual(['application/json', 'jwt-1'])
    expect([sentHeader(own, 'Content-Type'), sentHeader(own, 'X-Appwrite-JWT')]).toEqual(['text/csv', 'own'])
  })

  it.each([
    ['apiPost with a body', () => apiPost('/agent/audit', { action: 'sync' }), 'POST', '{"action":"sync"}'],
    ['apiPost without a body', () => apiPost('/ai/insights/generate'), 'POST', undefined],
    ['apiPut', () => apiPut('/conversation/state/c1', [1, 2]), 'PUT', '[1,2]'],
    ['apiDelete, ignoring a body', () => apiDelete('/reports/r1', { ignored: true }), 'DELETE', undefined],
  ])('%s', async (_case, call, method, body) => {
    await call()
    const { init } = services.restCalls()[0]
    expect([init?.method, init?.body]).toEqual([method, body])
  })

  it.each([
    ['a JSON body', () => jsonResponse({ items: [1] }), { items: [1] }],
    ['status 204', () => new Response(null, { status: 204 }), null],
    ['a body that is not JSON', () => new Response('<html>', { status: 200 }), {}],
    ['an empty body', () => new Response('', { status: 200 }), {}],
  ])('answers %s', async (_case, answer, expected) => {
    services.serve(answer)
    await expect(apiGet('/reports')).resolves.toEqual(expected)
  })

  it('retries a 401 once with a new JWT', async () => {
    services.serve(() => jsonResponse({ error: 'JWT expired' }, 401), () => jsonResponse({ fine: true }))
    await expect(apiGet('/ai/insights')).resolves.toEqual({ fine: true })
    expect(services.restCalls().map((call) => sentHeader(call, 'X-Appwrite-JWT'))).toEqual(['jwt-1', 'jwt-2'])
  })

  it.each([
    [401, { message: 'Invalid JWT' }, 'Invalid JWT', undefined],
    [401, {}, 'Request failed (401)', undefined],
    [429, { message: 'Slow down', code: 'RATE_LIMITED' }, 'Slow down', 'RATE_LIMITED'],
    [400, { error: 'Unknown key', message: 'ignored', code: 'BAD_KEY' }, 'Unknown key', 'BAD_KEY'],
    [413, { error: 'dataset_storage_full', message: 'Your workspace is full.' }, 'Your workspace is full.', 'dataset_storage_full'],
    [400, { error: 'bad_columns' }, 'bad_columns', undefined],
    [502, '', 'Request failed (502)', undefined],
    [500, '<html>oops</html>', 'Request failed (500)', undefined],
  ])('raises ApiError for status %i with body %j', async (status, body, message, code) => {
    services.serve(() => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status }))
    const error = await apiGet('/ai/insights').catch((caught: unknown) => caught)
    expect(error).toBeInstanceOf(ApiError)
    expect(error).toMatchObject({ message, status, code })
    expect(services.restCalls()).toHaveLength(status === 401 ? 2 : 1)
  })

  it('raises a NETWORK ApiError with status 0 when the API cannot be reached', async () => {
    services.serve(() => {
      throw new TypeError('Failed to fetch')
    })
    await expect(apiGet('/ai/usage')).rejects.toMatchObject({
      name: 'ApiError',
      message: 'Cannot reach the Halvex API. Check your connection or the API CORS allowlist.',
      status: 0,
      code: 'NETWORK',
    })
  })
})
