import { Brain, TriangleAlert } from 'lucide-react'
import { cx } from '../ui/class-names'
import { PORTAL_ACCOUNT_URL } from './portal'
import { USAGE_LEVEL_STYLES } from './usage-level-styles'
import {
  fullUsageTooltip,
  planName,
  shortUsageLine,
  upgradeLinkLabel,
  usageLevel,
  usagePercent,
  type UsageSummary,
} from './usage-rules'

/** Usage box of the sidebar: percentage, progress bar, token counts and the plans-and-billing link. */
export function UsageFull({ summary }: { summary: UsageSummary }) {
  const level = usageLevel(summary)
  const percent = usagePercent(summary)
  const styles = USAGE_LEVEL_STYLES[level]
  return (
    <div
      title={fullUsageTooltip(summary)}
      aria-label={`AI usage ${percent} percent`}
      role="group"
      className={cx('space-y-2 rounded-lg border p-3 text-xs', styles.border)}
    >
      <div className="flex items-center justify-between">
        <span className="flex items-center gap-1.5 font-medium text-foreground">
          <Brain aria-hidden="true" className="size-3.5" />
          AI Usage
        </span>
        <span className={cx('font-medium', styles.text)}>{level === 'limit' ? 'Limit reached' : `${percent}%`}</span>
      </div>
      <div
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        className="h-1.5 overflow-hidden rounded-full bg-muted"
      >
        <div className={cx('h-full rounded-full transition-all', styles.bar)} style={{ width: `${percent}%` }} />
      </div>
      <div className="flex items-center justify-between text-muted-foreground">
        <span>{shortUsageLine(summary)}</span>
        <a
          href={PORTAL_ACCOUNT_URL}
          target="_blank"
          rel="noreferrer"
          title={`Open plans and billing (${planName(summary)} plan)`}
          className="font-medium text-primary hover:underline"
        >
          {upgradeLinkLabel(summary)}
        </a>
      </div>
      {level === 'limit' && (
        <p className="flex items-center gap-1 text-red-600">
          <TriangleAlert aria-hidden="true" className="size-3.5" />
          Monthly limit reached
        </p>
      )}
      {level === 'near' && <p className="text-orange-600">Almost at the monthly AI limit</p>}
    </div>
  )
}
