import type { UsageLevel } from './usage-rules'

/** Colours of the usage display per level: red at the limit, orange near it, yellow as a warning. */
export const USAGE_LEVEL_STYLES: Record<UsageLevel, { bar: string; border: string; text: string }> = {
  limit: { bar: 'bg-red-500', border: 'border-red-300', text: 'text-red-600' },
  near: { bar: 'bg-orange-500', border: 'border-orange-300', text: 'text-orange-600' },
  warn: { bar: 'bg-yellow-500', border: 'border-yellow-300', text: 'text-yellow-700' },
  normal: { bar: 'bg-primary', border: 'border-border', text: 'text-muted-foreground' },
}
