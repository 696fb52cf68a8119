import { describe, expect, it } from 'vitest'
import { MAIN_SCRIPT_BUDGET_BYTES, overBudget } from './brotli-sizes.ts'

describe('overBudget', () => {
  const entries = new Set(['assets/index.js'])
  it.each([
    { name: 'an entry at its budget', fileName: 'assets/index.js', brotliBytes: MAIN_SCRIPT_BUDGET_BYTES, over: false },
    { name: 'an entry one byte over', fileName: 'assets/index.js', brotliBytes: MAIN_SCRIPT_BUDGET_BYTES + 1, over: true },
    { name: 'a lazily loaded chunk of any size', fileName: 'assets/xlsx.js', brotliBytes: 4 * MAIN_SCRIPT_BUDGET_BYTES, over: false },
  ])('$name', ({ fileName, brotliBytes, over }) => {
    const messages = overBudget([{ fileName, bytes: brotliBytes * 4, brotliBytes }], entries)
    expect(messages.length > 0).toBe(over)
    if (over) expect(messages[0]).toContain(fileName)
  })
})
