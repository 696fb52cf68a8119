import { beforeEach, describe, expect, it } from 'vitest'
import { setUpSignedInServices, type SignedInServices } from '../insights/signed-in-services.test-helper'
import { jsonResponse, type PageFetchAnswer } from '../test/page-fetch'
import { loadIntegrations } from './integrations-api'

const currentServices = setUpSignedInServices()
let services: SignedInServices
beforeEach(() => {
  services = currentServices()
})

const settings = (...values: unknown[]): PageFetchAnswer => () =>
  jsonResponse({ documents: values.map((value) => ({ setting_value: value })) })
const failing: PageFetchAnswer = () => jsonResponse({ error: 'Settings unavailable' }, 503)

function settingReads(): string[] {
  return services.restCalls().map((call) => decodeURIComponent(call.url.slice(call.url.indexOf('/settings'))))
}

describe('loadIntegrations', () => {
  it.each([
    ['a user-scope JSON text of an array', [settings('[{"id":"a","name":"A"}]')], ['a'], 1],
    ['a decoded array, adding missing endpoint lists', [settings([{ id: 'b', endpoints: [] }, { id: 'c' }])], ['b', 'c'], 1],
    ['user-scope text that is not JSON, which ends the search', [settings('{broken')], [], 1],
    ['an empty user-scope value, which ends the search', [settings('')], [], 1],
    ['no user setting, then the organisation', [settings(), settings([{ id: 'org' }])], ['org'], 2],
    ['a user value that is no array, then the organisation', [settings('{"id":"x"}'), settings([{ id: 'org' }])], ['org'], 2],
    ['a failed organisation read counting as none', [settings(), failing], [], 2],
  ])('reads %s', async (_, answers, ids, reads) => {
    services.serve(...answers)
    const loaded = await loadIntegrations()
    expect(loaded.userId).toBe('user-1')
    expect(loaded.organisationId).toBe('org-1')
    expect(loaded.list.map((entry) => entry.id)).toEqual(ids)
    expect(loaded.list.every((entry) => Array.isArray(entry.endpoints))).toBe(true)
    const calls = settingReads()
    expect(calls).toHaveLength(reads)
    expect(calls[0]).toBe('/settings?userId=user-1&settingKey=integrations_config&limit=1')
    if (reads > 1) expect(calls[1]).toBe('/settings?organisationId=org-1&settingKey=integrations_config&limit=1')
  })

  it('fails when the user-scope read fails', async () => {
    services.serve(failing)
    await expect(loadIntegrations()).rejects.toThrow('Settings unavailable')
  })
})
