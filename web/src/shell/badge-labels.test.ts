import { describe, expect, it } from 'vitest'
import { bellAccessibleLabel, bellBadgeLabel, sidebarBadgeLabel } from './badge-labels'

describe('unread badges', () => {
  it.each([
    [0, null, null, 'AI Feed'],
    [1, '1', '1', '1 unread insights'],
    [9, '9', '9', '9 unread insights'],
    [10, '10', '9+', '10 unread insights'],
    [99, '99', '9+', '99 unread insights'],
    [100, '99+', '9+', '100 unread insights'],
  ])('count %i: sidebar %s, bell %s, bell label "%s"', (count, sidebar, bell, label) => {
    expect(sidebarBadgeLabel(count)).toBe(sidebar)
    expect(bellBadgeLabel(count)).toBe(bell)
    expect(bellAccessibleLabel(count)).toBe(label)
  })
})
