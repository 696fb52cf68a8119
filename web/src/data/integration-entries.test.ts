import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { integrationEntries } from './integration-entries'

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}))
afterEach(() => vi.restoreAllMocks())

describe('integrationEntries', () => {
  it.each([
    ['not an object', [null, 3, 'Shop', [{ id: 'x' }]], [], 4],
    ['an object without a text id', [{ name: 'Shop' }, { id: 7 }, { id: '' }], [], 3],
    ['a good entry, kept with its unknown members', [{ id: 'a', name: 'Shop', custom: { x: 1 } }], [{ id: 'a', name: 'Shop', custom: { x: 1 } }], 0],
    ['text and flag members of the wrong kind', [{ id: 'a', name: { text: 'x' }, enabled: 'yes', lastSyncAt: 5 }], [{ id: 'a' }], 3],
    ['endpoints that are not a list', [{ id: 'a', endpoints: { id: 'e' } }], [{ id: 'a', endpoints: [] }], 1],
    [
      'endpoints without ids and endpoint members of the wrong kind',
      [{ id: 'a', endpoints: [null, { label: 'No id' }, { id: 'e', label: 3, headers: {} , method: 'GET' }] }],
      [{ id: 'a', endpoints: [{ id: 'e', method: 'GET' }] }],
      4,
    ],
  ])('%s', (_case, stored, expected, warnings) => {
    expect(integrationEntries(stored)).toEqual(expected)
    expect(console.warn).toHaveBeenCalledTimes(warnings)
  })
})
