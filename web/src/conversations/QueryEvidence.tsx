import type { RichResponse } from './chat-message'
import { answerQueryOf, evidenceLines } from './answer-query'
import { sentLine, sentToModelOf } from './model-evidence'

/**
 * "How this was computed" under an answer whose structured result carries its query: the dataset,
 * measure, filters, period, grouping and records used, so a misunderstood question shows at once. A query
 * a language model planned names the model and says what was sent to it.
 */
export function QueryEvidence({ richResponse }: { richResponse?: RichResponse | null }) {
  const query = answerQueryOf(richResponse)
  if (!query) return null
  const sent = sentToModelOf(richResponse)
  return (
    <details className="rounded-md border border-border bg-muted/40 px-3 py-1.5 text-xs text-muted-foreground">
      <summary className="cursor-pointer select-none">How this was computed</summary>
      <dl className="mt-1.5 grid grid-cols-[auto_1fr] gap-x-3 gap-y-0.5">
        {evidenceLines(query).map((line) => (
          <div key={line.label} className="contents">
            <dt className="font-medium">{line.label}</dt>
            <dd>{line.value}</dd>
          </div>
        ))}
      </dl>
      {sent && <p className="mt-1.5">{sentLine(sent)}</p>}
    </details>
  )
}
