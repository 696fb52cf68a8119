import { hasUsageLimit } from './usage-rules'
import { useUsageSummary } from './use-usage-summary'
import { UsageCompact } from './UsageCompact'
import { UsageFull } from './UsageFull'

/**
 * Plan and monthly AI token usage of the organisation: a small pill in the mobile top bar
 * (`compact`), a box at the top of the sidebar otherwise. Hidden until there is an answer with a
 * positive token limit.
 */
export function UsageWidget({ compact = false }: { compact?: boolean }) {
  const summary = useUsageSummary()
  if (!hasUsageLimit(summary)) return null
  return compact ? <UsageCompact summary={summary} /> : <UsageFull summary={summary} />
}
