import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appwriteAccount } from './appwrite'
import { APPWRITE_ENDPOINT, APPWRITE_PROJECT_ID } from './settings'
import { jsonResponse, sentHeader, stubPageFetch } from '../test/page-fetch'

const SESSION = '{"a_session_project":"c2Vzc2lvbg=="}'

beforeEach(() => localStorage.clear())
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('appwriteClient', () => {
  it('asks for a fallback session with "1" and sends the issued value afterwards', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const calls = stubPageFetch(() => jsonResponse({ $id: 'user-1', email: 'ada@example.test' }, 200, { 'X-Fallback-Cookies': SESSION }))
    await appwriteAccount.get()
    await appwriteAccount.get()
    expect(calls.map((call) => call.url)).toEqual([`${APPWRITE_ENDPOINT}/account`, `${APPWRITE_ENDPOINT}/account`])
    expect(calls.map((call) => sentHeader(call, 'X-Fallback-Cookies'))).toEqual(['1', SESSION])
    expect(sentHeader(calls[0], 'X-Appwrite-Project')).toBe(APPWRITE_PROJECT_ID)
    expect(calls[0].init?.credentials).toBe('include')
  })
})
