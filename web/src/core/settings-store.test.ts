import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_URL, ApiError, clearAuthCache, getSetting, parseSettingValue, setSetting, settingsList, settingsUpsert } from './api'
import { fakeServices } from '../test/fake-services'
import { jsonResponse } from '../test/page-fetch'

let services: ReturnType<typeof fakeServices>
const failing = () => jsonResponse({ error: 'Database unavailable' }, 503)

beforeEach(() => {
  clearAuthCache()
  services = fakeServices()
  services.serve(() => jsonResponse({ documents: [] }))
})
afterEach(() => vi.unstubAllGlobals())

describe('settingsList', () => {
  it.each([
    [{}, '/settings?'],
    [{ settingKey: 'agent_settings', limit: 1 }, '/settings?settingKey=agent_settings&limit=1'],
    [{ limit: 0, settingKey: 'ai_feed_enabled', userId: '' }, '/settings?settingKey=ai_feed_enabled'],
    [
      { limit: 50, keyStartsWith: 'ai_instruction:knowledge_base:', organisationId: 'org 1', userId: 'u1' },
      '/settings?userId=u1&organisationId=org%201&keyStartsWith=ai_instruction%3Aknowledge_base%3A&limit=50',
    ],
  ])('asks for %j at %s', async (query, path) => {
    await settingsList(query)
    expect(services.restCalls()[0].url).toBe(API_URL + path)
  })

  it.each([
    [{ documents: [{ setting_value: '1' }] }, [{ setting_value: '1' }]],
    [{}, []],
  ])('answers the documents of %j', async (body, expected) => {
    services.serve(() => jsonResponse(body))
    await expect(settingsList({ settingKey: 'k' })).resolves.toEqual(expected)
  })

  it('gives an empty list on failure unless strict', async () => {
    services.serve(failing)
    await expect(settingsList({ settingKey: 'integrations_config' })).resolves.toEqual([])
    await expect(settingsList({ settingKey: 'integrations_config' }, true)).rejects.toMatchObject({
      message: 'Database unavailable',
      status: 503,
    })
  })
})

describe('parseSettingValue', () => {
  const fallback = { fallback: true }
  it.each([
    ['no record', undefined, fallback],
    ['JSON text "true"', { setting_value: 'true' }, true],
    ['JSON text of an object', { setting_value: '{"maxIterations":8}' }, { maxIterations: 8 }],
    ['text that is not JSON', { setting_value: 'agent' }, fallback],
    ['a decoded object', { setting_value: { defaultMode: 'chat' } }, { defaultMode: 'chat' }],
    ['a decoded false', { setting_value: false }, false],
    ['null', { setting_value: null }, fallback],
    ['no value', {}, fallback],
  ])('decodes %s', (_case, record, expected) => {
    expect(parseSettingValue(record, fallback)).toEqual(expected)
  })
})

describe('getSetting', () => {
  it('reads the first record of the key in the scope', async () => {
    services.serve(() => jsonResponse({ documents: [{ setting_value: '{"maxIterations":8}' }, { setting_value: '{}' }] }))
    await expect(getSetting('agent_settings', { organisationId: 'org-1' })).resolves.toEqual({ maxIterations: 8 })
    expect(services.restCalls()[0].url).toBe(`${API_URL}/settings?organisationId=org-1&settingKey=agent_settings&limit=1`)
  })

  it('gives the fallback for a missing setting or a failed read, and raises a failure when strict', async () => {
    await expect(getSetting('ai_feed_enabled', { organisationId: 'org-1' }, true)).resolves.toBe(true)
    services.serve(failing)
    await expect(getSetting('ai_feed_enabled', { organisationId: 'org-1' }, true)).resolves.toBe(true)
    await expect(getSetting('ai_feed_enabled', { organisationId: 'org-1' }, true, true)).rejects.toBeInstanceOf(ApiError)
  })
})

describe('setSetting and settingsUpsert', () => {
  it('raises before any traffic when the scope is empty', async () => {
    for (const scope of [{}, { userId: '', organisationId: '' }]) {
      const error = await setSetting('workspace_context', { companyName: 'Acme' }, scope).catch((caught: unknown) => caught)
      expect(error).toBeInstanceOf(ApiError)
      expect(error).toMatchObject({ message: 'A user or organisation id is required', status: 400, code: undefined })
    }
    expect(services.pageCalls).toEqual([])
  })

  it('posts the scope, key and the value itself', async () => {
    services.serve(() => jsonResponse({ document: { setting_value: '{"companyName":"Acme"}' } }))
    await expect(setSetting('workspace_context', { companyName: 'Acme' }, { organisationId: 'org-1' })).resolves.toBeUndefined()
    const [call] = services.restCalls()
    expect(call.url).toBe(`${API_URL}/settings`)
    expect(call.init?.method).toBe('POST')
    expect(JSON.parse(String(call.init?.body))).toEqual({
      organisationId: 'org-1',
      settingKey: 'workspace_context',
      settingValue: { companyName: 'Acme' },
    })
  })

  it('answers the stored record', async () => {
    services.serve(() => jsonResponse({ document: { $id: 's1', setting_value: 'true' } }))
    await expect(
      settingsUpsert({ userId: 'user-1', settingKey: 'ai_feed_enabled', settingValue: true }),
    ).resolves.toEqual({ $id: 's1', setting_value: 'true' })
  })
})
