import { describe, expect, it } from 'vitest'
import { isPaletteShortcut, movedSelection, paletteItems } from './palette-rules'
import { NAV_ITEMS } from './nav-items'

const route = (id: string) => `/c/${id}`

describe('paletteItems', () => {
  it.each([
    ['', NAV_ITEMS.map((item) => item.label)],
    ['  SET ', ['Settings']],
    ['s', ['Settings', 'History', 'Integrations', 'Reports']],
    ['nothing like it', []],
  ])('lists the pages matching %j, those starting with it first', (query, labels) => {
    expect(paletteItems(query, NAV_ITEMS, [], route).map((item) => item.label)).toEqual(labels)
  })

  it('follows the pages with the searched conversations, skipping entries without an id', () => {
    const conversations = [
      { id: 'c1', name: 'Orders review', created_at: 0, updated_at: 0 },
      { id: '', name: 'Lost', created_at: 0, updated_at: 0 },
    ]
    expect(paletteItems('zzz', NAV_ITEMS, conversations, route)).toEqual([
      { key: 'conversation:c1', kind: 'conversation', label: 'Orders review', route: '/c/c1' },
    ])
  })
})

describe('movedSelection', () => {
  it.each([
    [0, 'ArrowDown', 3, 1],
    [2, 'ArrowDown', 3, 0],
    [0, 'ArrowUp', 3, 2],
    [1, 'Home', 3, 0],
    [0, 'End', 3, 2],
    [1, 'a', 3, 1],
    [0, 'ArrowDown', 0, 0],
  ])('from %i, %s over %i rows gives %i', (selected, key, count, expected) => {
    expect(movedSelection(selected, key, count)).toBe(expected)
  })
})

describe('isPaletteShortcut', () => {
  const keys = { altKey: false, shiftKey: false, ctrlKey: false, metaKey: false }
  it.each([
    [{ ...keys, key: 'k', ctrlKey: true }, true],
    [{ ...keys, key: 'K', metaKey: true }, true],
    [{ ...keys, key: 'k' }, false],
    [{ ...keys, key: 'k', ctrlKey: true, shiftKey: true }, false],
    [{ ...keys, key: 'j', ctrlKey: true }, false],
  ])('%o → %s', (event, expected) => {
    expect(isPaletteShortcut(event)).toBe(expected)
  })
})
