import { describe, expect, it } from 'vitest'
import { isHumanVerificationRequired } from './human-verification'

describe('isHumanVerificationRequired', () => {
  it.each([
    ['no window', undefined, false],
    ['a web deployment over https', { protocol: 'https:', hostname: 'app.example.com' }, true],
    ['the local web deployment', { protocol: 'http:', hostname: '127.0.0.1' }, true],
    ["the desktop host's private origin", { protocol: 'halvexhost:', hostname: 'localhost' }, false],
    ['an http host name carrying the marker word', { protocol: 'http:', hostname: 'halvexhost.localhost' }, false],
    ['a file page', { protocol: 'file:', hostname: '' }, false],
  ])('%s: %s', (_case, location, required) => {
    expect(isHumanVerificationRequired(location)).toBe(required)
  })
})
