import { Brain } from 'lucide-react'
import { cx } from '../ui/class-names'
import { PORTAL_ACCOUNT_URL } from './portal'
import { USAGE_LEVEL_STYLES } from './usage-level-styles'
import { compactUsageTooltip, usageLevel, usagePercent, type UsageSummary } from './usage-rules'

/** Pill-shaped link to plans and billing with the usage percentage, or "Upgrade" at the limit. */
export function UsageCompact({ summary }: { summary: UsageSummary }) {
  const level = usageLevel(summary)
  const styles = USAGE_LEVEL_STYLES[level]
  return (
    <a
      href={PORTAL_ACCOUNT_URL}
      target="_blank"
      rel="noreferrer"
      title={compactUsageTooltip(summary)}
      className={cx(
        'inline-flex items-center gap-1 rounded-full border px-2.5 py-1 text-xs font-medium hover:bg-accent',
        styles.border,
        styles.text,
      )}
    >
      <Brain aria-hidden="true" className="size-3.5" />
      {level === 'limit' ? 'Upgrade' : `${usagePercent(summary)}%`}
    </a>
  )
}
