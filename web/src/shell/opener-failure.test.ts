import { describe, expect, it } from 'vitest'
import { openerFailureToast, SHOWN_ADDRESS_CHARACTERS } from './opener-failure'

describe('the toast of a link that could not be opened', () => {
  const long = `https://x.example/${'a'.repeat(SHOWN_ADDRESS_CHARACTERS)}`
  it.each([
    ['a short address as it is', { address: 'mailto:help@example.com' }, 'mailto:help@example.com'],
    ['a long address cut with an ellipsis', { address: long }, `${long.slice(0, SHOWN_ADDRESS_CHARACTERS - 1)}…`],
    ['no detail', null, null],
    ['an address that is not text', { address: 42 }, null],
    ['an empty address', { address: '' }, null],
  ])('%s', (_case, detail, description) => {
    expect(openerFailureToast(detail)?.description ?? null).toBe(description)
  })

  it('keeps the whole address for copying', () => {
    expect(openerFailureToast({ address: long })?.address).toBe(long)
  })
})
