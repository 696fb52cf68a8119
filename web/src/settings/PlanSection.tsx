import { PORTAL_ACCOUNT_URL } from '../shell/portal'
import type { UsageSummary } from '../shell/usage-rules'
import { cx } from '../ui/class-names'
import { SettingsSection } from './SettingsSection'
import { planLabel, usageText, usageTone, usageWidth } from './settings-rules'

const TONES = { red: 'bg-red-500', amber: 'bg-amber-500', primary: 'bg-primary' } as const

export function PlanSection({ usage }: { usage: UsageSummary | null }) {
  const plan = planLabel(usage)
  return (
    <SettingsSection title="Plan & billing">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <p className="font-medium">{plan} plan</p>
          <p className="text-sm text-muted-foreground">{usageText(usage)}</p>
        </div>
        <a href={PORTAL_ACCOUNT_URL} target="_blank" rel="noreferrer" className="text-sm font-medium text-primary hover:underline">
          {plan.toLowerCase() === 'free' ? 'Upgrade plan' : 'Manage plan'}
        </a>
      </div>
      {usage && (
        <div
          role="progressbar"
          aria-label="Monthly AI credit usage"
          aria-valuenow={typeof usage.percentage === 'number' ? usage.percentage : 0}
          aria-valuemin={0}
          aria-valuemax={100}
          className="h-2 rounded-full bg-muted"
        >
          <div data-tone={usageTone(usage)} className={cx('h-2 rounded-full', TONES[usageTone(usage)])} style={{ width: `${usageWidth(usage)}%` }} />
        </div>
      )}
      <p className="text-xs text-muted-foreground">Plan changes, payment methods and invoices are handled securely in the Halvex portal.</p>
    </SettingsSection>
  )
}
