import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getAccountIdentity, getCurrentUserId, getIdentity, getOrganisationId, resetIdentityCache } from './identity'
import { fakeServices, SIGNED_IN_USER } from '../test/fake-services'

let services: ReturnType<typeof fakeServices>

beforeEach(() => {
  resetIdentityCache()
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(5_000_000)
  services = fakeServices()
  services.appwrite.state.memberships = { 'user-1': 'org-1', 'user-2': 'org-2' }
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('getIdentity', () => {
  it('looks the organisation up by user id with a limit of 1 and no ordering', async () => {
    await expect(getIdentity()).resolves.toEqual({ userId: 'user-1', organisationId: 'org-1', at: 5_000_000 })
    expect(services.appwrite.state.membershipQueries).toEqual([
      ['{"method":"equal","attribute":"user_id","values":["user-1"]}', '{"method":"limit","values":[1]}'],
    ])
  })

  it('queries Appwrite once within 10 minutes and again afterwards', async () => {
    await getIdentity()
    vi.setSystemTime(5_000_000 + 599_999)
    await getCurrentUserId()
    expect(services.appwrite.state.accountReads).toBe(1)
    vi.setSystemTime(5_000_000 + 600_000)
    await expect(getIdentity()).resolves.toMatchObject({ at: 5_600_000 })
    expect(services.appwrite.state.accountReads).toBe(2)
  })

  it('does not cache a signed-out answer', async () => {
    services.appwrite.state.account = null
    await expect(getIdentity()).resolves.toEqual({ userId: '', at: 5_000_000 })
    await expect(getCurrentUserId()).resolves.toBe('')
    expect(services.appwrite.state.accountReads).toBe(2)
    expect(services.appwrite.state.membershipLookups).toEqual([])
  })

  it('caches a missing organisation until the cache is reset', async () => {
    services.appwrite.state.memberships = {}
    await expect(getIdentity()).resolves.toEqual({ userId: 'user-1', at: 5_000_000 })
    services.appwrite.state.memberships = { 'user-1': 'org-new' }
    await expect(getOrganisationId()).resolves.toBeUndefined()
    resetIdentityCache()
    await expect(getOrganisationId()).resolves.toBe('org-new')
  })
})

describe('getOrganisationId', () => {
  it('answers the own organisation from the cache and looks up another user every time', async () => {
    await expect(getOrganisationId('user-1')).resolves.toBe('org-1')
    await expect(getOrganisationId('user-2')).resolves.toBe('org-2')
    await expect(getOrganisationId('user-2')).resolves.toBe('org-2')
    await expect(getOrganisationId('user-3')).resolves.toBeUndefined()
    expect(services.appwrite.state.membershipLookups).toEqual(['user-1', 'user-2', 'user-2', 'user-3'])
    await expect(getIdentity()).resolves.toMatchObject({ userId: 'user-1', organisationId: 'org-1' })
  })
})

describe('getAccountIdentity', () => {
  it.each([
    ['with an organisation', { 'user-1': 'org-1' }, 'org-1'],
    ['without an organisation', {}, ''],
  ])('answers the account %s, uncached', async (_case, memberships, organisationId) => {
    services.appwrite.state.memberships = memberships
    const expected = { userId: 'user-1', email: SIGNED_IN_USER.email, organisationId }
    await expect(getAccountIdentity()).resolves.toEqual(expected)
    await expect(getAccountIdentity()).resolves.toEqual(expected)
    expect(services.appwrite.state.accountReads).toBe(2)
  })

  it('answers nothing when signed out', async () => {
    services.appwrite.state.account = null
    await expect(getAccountIdentity()).resolves.toBeNull()
  })
})
