import { describe, expect, it } from 'vitest'
import { isNavItemActive, NAV_ITEMS } from './nav-items'

describe('navigation items', () => {
  it('lists the sidebar items in order', () => {
    expect(NAV_ITEMS.map(({ label, route }) => `${label} ${route}`)).toEqual([
      'New Chat /',
      'AI Feed /feed',
      'History /sessions',
      'Data /data',
      'Knowledge /knowledge',
      'Integrations /integrations',
      'Reports /reports',
      'Settings /settings',
    ])
    expect(NAV_ITEMS.filter((item) => item.showsUnreadBadge).map((item) => item.label)).toEqual(['AI Feed'])
  })

  it.each([
    ['/', '/', true],
    ['/', '/c/abc', false],
    ['/', '/feed', false],
    ['/feed', '/feed', true],
    ['/feed', '/feed/x', true],
    ['/feed', '/feeds', false],
    ['/settings', '/settings/account', true],
    ['/data', '/', false],
  ])('item %s on path %s highlighted: %s', (route, pathname, active) => {
    expect(isNavItemActive(route, pathname)).toBe(active)
  })
})
