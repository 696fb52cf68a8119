import { Bot, ExternalLink } from 'lucide-react'
import { Button } from '../ui/Button'
import { buttonClasses } from '../ui/button-classes'
import { isOpenInsight, type Insight } from './insight'
import {
  evidenceWhy,
  formatRelativeTime,
  formatStatusLabel,
  recommendedActions,
  verificationUrl,
} from './feed-rules'
import { severityStyle } from './severity-styles'

interface InsightCardProps {
  insight: Insight
  onInvestigate: (insight: Insight) => void
}

export function InsightCard({ insight, onInvestigate }: InsightCardProps) {
  const style = severityStyle(insight.severity)
  const SeverityIcon = style.icon
  const seenCount = insight.occurrence_count ?? 0
  const why = evidenceWhy(insight)
  const nextSteps = isOpenInsight(insight) ? recommendedActions(insight) : []

  return (
    <article className={`rounded-lg border p-4 ${style.card}`}>
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2 text-xs">
            <span className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 font-medium ${style.badge}`}>
              <SeverityIcon className="size-3.5" aria-hidden />
              {style.label}
            </span>
            <span className="rounded-full border border-border bg-background px-2 py-0.5 font-medium text-foreground">
              {formatStatusLabel(insight.status)}
            </span>
            {insight.source_label && <span className="text-muted-foreground">{insight.source_label}</span>}
          </div>
          <h3 className="mt-2 text-base font-semibold">{insight.title}</h3>
        </div>
        <div className="shrink-0 text-right text-xs text-muted-foreground">
          <div>{formatRelativeTime(insight.last_detected_at || insight.first_detected_at)}</div>
          {seenCount > 1 && <div className="mt-0.5">Seen {seenCount}×</div>}
        </div>
      </div>

      {insight.description && <p className="mt-2 whitespace-pre-line text-sm">{insight.description}</p>}
      {why && <p className="mt-2 text-sm text-muted-foreground">Why: {why}</p>}

      {nextSteps.length > 0 && (
        <div className="mt-3">
          <h4 className="text-sm font-medium">Suggested next steps</h4>
          <ul className="mt-1 list-disc space-y-0.5 pl-5 text-sm">
            {nextSteps.map((step, index) => (
              <li key={index}>{step}</li>
            ))}
          </ul>
        </div>
      )}

      <div className="mt-4 flex flex-wrap gap-2">
        <Button variant="outline" size="sm" onClick={() => onInvestigate(insight)}>
          <Bot className="size-4" aria-hidden />
          Investigate with agent
        </Button>
        {insight.verification_link && (
          <a
            className={buttonClasses('outline', 'sm')}
            href={verificationUrl(insight.verification_link)}
            target="_blank"
            rel="noreferrer"
          >
            <ExternalLink className="size-4" aria-hidden />
            Verify in portal
          </a>
        )}
      </div>
    </article>
  )
}
