import { describe, expect, it } from 'vitest'
import {
  compactUsageTooltip,
  fullUsageTooltip,
  hasUsageLimit,
  shortNumber,
  shortUsageLine,
  upgradeLinkLabel,
  usageLevel,
  usagePercent,
  type UsageSummary,
} from './usage-rules'

describe('usage rules', () => {
  it.each<[string, UsageSummary | null, boolean]>([
    ['no answer', null, false],
    ['limit 0', { tokenLimit: 0, percentage: 10 }, false],
    ['negative limit', { tokenLimit: -5 }, false],
    ['limit absent', { percentage: 10 }, false],
    ['positive limit', { tokenLimit: 1 }, true],
  ])('shown with %s: %s', (_case, summary, shown) => {
    expect(hasUsageLimit(summary)).toBe(shown)
  })

  it.each<[UsageSummary, number, string]>([
    [{}, 0, 'normal'],
    [{ percentage: 69.99 }, 69.99, 'normal'],
    [{ percentage: 70 }, 70, 'warn'],
    [{ percentage: 89.5 }, 89.5, 'warn'],
    [{ percentage: 95 }, 95, 'near'],
    [{ percentage: 100 }, 100, 'limit'],
    [{ percentage: 130 }, 100, 'limit'],
    [{ percentage: -4 }, 0, 'normal'],
    [{ percentage: 40, throttled: true }, 40, 'limit'],
    [{ percentage: 40, throttled: false }, 40, 'normal'],
  ])('%j: percent %d, level %s', (summary, percent, level) => {
    expect(usagePercent(summary)).toBe(percent)
    expect(usageLevel(summary)).toBe(level)
  })

  it.each([
    [0, '0'],
    [999, '999'],
    [1_000, '1K'],
    [1_499, '1K'],
    [1_500, '2K'],
    [250_000, '250K'],
    [1_000_000, '1.0M'],
    [1_250_000, '1.3M'],
    [12_345_678, '12.3M'],
  ])('short number of %d is %s', (value, text) => {
    expect(shortNumber(value)).toBe(text)
  })

  it.each<[UsageSummary, string]>([
    [{ accountType: 'free', percentage: 10 }, 'Upgrade'],
    [{ accountType: 'pro', percentage: 10 }, 'Manage plan'],
    [{ accountType: 'pro', percentage: 100 }, 'Upgrade now'],
    [{ accountType: 'free', percentage: 40, throttled: true }, 'Upgrade now'],
  ])('plans link of %j reads %s', (summary, label) => {
    expect(upgradeLinkLabel(summary)).toBe(label)
  })

  it('writes the tooltips with grouped digits and the short usage line', () => {
    const summary: UsageSummary = { accountType: 'pro', tokensUsed: 1_250_000, tokenLimit: 2_000_000, percentage: 62.5 }
    const used = (1_250_000).toLocaleString()
    const limit = (2_000_000).toLocaleString()
    expect(compactUsageTooltip(summary)).toBe(`${used} of ${limit} monthly AI tokens used. Open plans and billing.`)
    expect(fullUsageTooltip(summary)).toBe(`${used} of ${limit} monthly AI tokens used · pro plan`)
    expect(shortUsageLine(summary)).toBe('1.3M / 2.0M tokens')
  })
})
