import { act, renderHook, waitFor } from '@testing-library/react'
import { beforeEach, describe, expect, it } from 'vitest'
import { setUpSignedInServices, type SignedInServices } from '../insights/signed-in-services.test-helper'
import { deferred } from '../shell/testing/fake-backend'
import { jsonResponse, type PageFetchAnswer } from '../test/page-fetch'
import { useFeedPreference, type SelectedDataset } from './useFeedPreference'

const HANDBOOK: SelectedDataset = { datasetId: 'ds-1', name: 'Handbook' }
const stored = (value: unknown): PageFetchAnswer => () => jsonResponse({ documents: [{ setting_value: value }] })
const failing: PageFetchAnswer = () => jsonResponse({ error: 'Settings are read-only right now' }, 503)

const currentServices = setUpSignedInServices()
let services: SignedInServices
beforeEach(() => {
  services = currentServices()
})

function settingCalls(method: string) {
  return services.restCalls().filter((call) => (call.init?.method ?? 'GET') === method && call.url.includes('/settings'))
}

describe('useFeedPreference', () => {
  it.each([
    ['the JSON text {"ai_feed_enabled":false}', stored('{"ai_feed_enabled":false}'), false],
    ['no stored setting', () => jsonResponse({ documents: [] }), true],
    ['an unreadable value', stored('{broken'), true],
    ['a failed read', failing, true],
  ])('reads %s', async (_, answer, enabled) => {
    services.serve(answer)
    const { result } = renderHook(() => useFeedPreference(HANDBOOK))
    await waitFor(() => expect(settingCalls('GET')).toHaveLength(1))
    await waitFor(() => expect(result.current.enabled).toBe(enabled))
    expect(settingCalls('GET')[0].url).toContain(`settingKey=${encodeURIComponent('ai_instruction:knowledge_base:ds-1')}`)
  })

  it('is on without an organisation', async () => {
    services.appwrite.state.memberships = {}
    const { result } = renderHook(() => useFeedPreference(HANDBOOK))
    await act(async () => {})
    expect(result.current.enabled).toBe(true)
    expect(settingCalls('GET')).toHaveLength(0)
  })

  it('saves a change in the organisation scope', async () => {
    services.serve(stored({ ai_feed_enabled: true }), () => jsonResponse({ document: {} }))
    const { result } = renderHook(() => useFeedPreference(HANDBOOK))
    await waitFor(() => expect(settingCalls('GET')).toHaveLength(1))
    await act(() => result.current.change(false))
    expect(result.current).toMatchObject({ enabled: false, saving: false, error: '' })
    expect(JSON.parse(String(settingCalls('POST')[0].init?.body))).toEqual({
      organisationId: 'org-1',
      settingKey: 'ai_instruction:knowledge_base:ds-1',
      settingValue: { datasetName: 'Handbook', ai_feed_enabled: false, sync_to_knowledge: true },
    })
  })

  it('shows the previous value again and the error when the save fails', async () => {
    services.serve(stored({ ai_feed_enabled: true }), failing)
    const { result } = renderHook(() => useFeedPreference(HANDBOOK))
    await waitFor(() => expect(settingCalls('GET')).toHaveLength(1))
    await act(() => result.current.change(false))
    expect(result.current).toMatchObject({ enabled: true, saving: false, error: 'Settings are read-only right now' })
  })

  it('keeps a saved change when the read that started before it answers afterwards', async () => {
    const read = deferred<Response>()
    services.serve(() => read.promise, () => jsonResponse({ document: {} }))
    const { result } = renderHook(() => useFeedPreference(HANDBOOK))
    await waitFor(() => expect(settingCalls('GET')).toHaveLength(1))
    await act(() => result.current.change(false))
    await act(async () => read.resolve(jsonResponse({ documents: [{ setting_value: { ai_feed_enabled: true } }] })))
    await act(() => read.promise)
    expect(result.current).toMatchObject({ enabled: false, saving: false, error: '' })
  })
})
