import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  countUnreadInsights,
  hasSeenMap,
  INSIGHTS_READ_EVENT,
  loadReadMap,
  loadSeenMap,
  markInsightsRead,
  saveSeenMap,
} from './insight-storage'

afterEach(() => {
  localStorage.clear()
  vi.restoreAllMocks()
})

describe('read and seen maps', () => {
  it.each<[string, string | null]>([
    ['missing', null],
    ['not JSON', '{oops'],
    ['not an object', '[1,2]'],
    ['null', 'null'],
  ])('a %s entry loads as an empty map', (_case, stored) => {
    if (stored !== null) {
      localStorage.setItem('halvex_insight_read:org-1', stored)
      localStorage.setItem('halvex_insight_seen:org-1', stored)
    }
    expect(loadReadMap('org-1')).toEqual({})
    expect(loadSeenMap('org-1')).toEqual({})
  })

  it('an empty seen map still counts as existing, per organisation', () => {
    saveSeenMap('org-1', {})
    expect(localStorage.getItem('halvex_insight_seen:org-1')).toBe('{}')
    expect(hasSeenMap('org-1')).toBe(true)
    expect(hasSeenMap('org-2')).toBe(false)
  })

  it('storage that throws gives empty maps, no seen map, and lost writes', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError')
    })
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    expect(loadReadMap('org-1')).toEqual({})
    expect(hasSeenMap('org-1')).toBe(false)
    expect(() => saveSeenMap('org-1', { a: 'x' })).not.toThrow()
    expect(() => markInsightsRead('org-1', [{ title: 'A' }])).not.toThrow()
  })
})

describe('markInsightsRead and countUnreadInsights', () => {
  it('stores detection times (or now), tells the window, and re-detections stay read', () => {
    const listener = vi.fn()
    window.addEventListener(INSIGHTS_READ_EVENT, listener)
    markInsightsRead('org-1', [
      { fingerprint: 'f1', title: 'A', last_detected_at: '2025-01-01T00:00:00Z' },
      { $id: 'd2', title: 'B' },
    ])
    window.removeEventListener(INSIGHTS_READ_EVENT, listener)

    expect(listener).toHaveBeenCalledTimes(1)
    const readMap = loadReadMap('org-1')
    expect(readMap.f1).toBe('2025-01-01T00:00:00Z')
    expect(Number.isNaN(Date.parse(readMap.d2))).toBe(false)

    const redetected = { fingerprint: 'f1', title: 'A', last_detected_at: '2025-02-01T00:00:00Z' }
    expect(countUnreadInsights('org-1', [redetected, { $id: 'new', title: 'C' }])).toBe(1)
    expect(countUnreadInsights('org-2', [redetected])).toBe(1)
  })

  it('counts only open insights', () => {
    expect(
      countUnreadInsights('org-1', [
        { $id: 'a', title: 'A', status: 'resolved' },
        { $id: 'b', title: 'B', status: 'dismissed' },
        { $id: 'c', title: 'C', status: 'in_progress' },
        { $id: 'd', title: 'D' },
      ]),
    ).toBe(2)
  })
})
