import { describe, expect, it } from 'vitest'
import { portalUrl } from './portal'

describe('portal links', () => {
  it.each([
    ['https://portal.example', '/account', 'https://portal.example/account'],
    ['https://portal.example/', '/account', 'https://portal.example/account'],
    ['http://127.0.0.1:8787/portal//', 'ai-settings', 'http://127.0.0.1:8787/portal/ai-settings'],
    ['https://portal.example', '//data-sources/a%2Fb', 'https://portal.example/data-sources/a%2Fb'],
    ['https://portal.example/', '', 'https://portal.example'],
  ])('%s joined with %j', (base, path, url) => {
    expect(portalUrl(path, base)).toBe(url)
  })
})
