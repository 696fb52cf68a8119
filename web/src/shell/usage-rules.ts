/** Plan and monthly token usage of an organisation, as GET "/ai/usage" answers it. */
export interface UsageSummary {
  accountType?: string
  tokensUsed?: number
  tokenLimit?: number
  percentage?: number
  throttled?: boolean
}

/** How close the organisation is to its monthly limit. */
export type UsageLevel = 'limit' | 'near' | 'warn' | 'normal'

function finiteOrZero(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0
}

/** Whether there is anything to show: an answer with a positive token limit. */
export function hasUsageLimit(summary: UsageSummary | null): summary is UsageSummary {
  return summary !== null && finiteOrZero(summary.tokenLimit) > 0
}

/** The percentage as given (not rounded), clamped to 0..100; absent counts as 0. */
export function usagePercent(summary: UsageSummary): number {
  return Math.min(100, Math.max(0, finiteOrZero(summary.percentage)))
}

export function usageLevel(summary: UsageSummary): UsageLevel {
  const percent = usagePercent(summary)
  if (summary.throttled === true || percent >= 100) return 'limit'
  if (percent >= 90) return 'near'
  if (percent >= 70) return 'warn'
  return 'normal'
}

/** 1.3M for 1,250,000; 1K for 1,499; smaller numbers as they are. */
export function shortNumber(value: number): string {
  if (value >= 1_000_000) return `${(value / 1_000_000).toFixed(1)}M`
  if (value >= 1_000) return `${(value / 1_000).toFixed(0)}K`
  return String(value)
}

/** The plan name shown in texts; an answer without one is on the free plan. */
export function planName(summary: UsageSummary): string {
  return summary.accountType || 'free'
}

function usedOfLimit(summary: UsageSummary): string {
  return `${finiteOrZero(summary.tokensUsed).toLocaleString()} of ${finiteOrZero(summary.tokenLimit).toLocaleString()}`
}

export function compactUsageTooltip(summary: UsageSummary): string {
  return `${usedOfLimit(summary)} monthly AI tokens used. Open plans and billing.`
}

export function fullUsageTooltip(summary: UsageSummary): string {
  return `${usedOfLimit(summary)} monthly AI tokens used · ${planName(summary)} plan`
}

/** "<used> / <limit> tokens" in short numbers. */
export function shortUsageLine(summary: UsageSummary): string {
  return `${shortNumber(finiteOrZero(summary.tokensUsed))} / ${shortNumber(finiteOrZero(summary.tokenLimit))} tokens`
}

/** Text of the full widget's link to plans and billing. */
export function upgradeLinkLabel(summary: UsageSummary): string {
  if (usageLevel(summary) === 'limit') return 'Upgrade now'
  return planName(summary) === 'free' ? 'Upgrade' : 'Manage plan'
}
