import { cx } from '../ui/class-names'
import { Spinner } from '../ui/Spinner'
import type { AgentMode } from './agent-chat-types'
import { useElapsedSeconds } from './useElapsedSeconds'
import { findingTone, planLine, progressDetail, progressMark, workingStatus } from './working-labels'
import type { WorkingState } from './working-state'
import { MessageAvatar } from './MessageAvatar'

/** The agent's live steps: plan, per-tool progress, findings and the running status with its ticker. */
export function WorkingBlock({ working, mode }: { working: WorkingState; mode: AgentMode }) {
  const seconds = useElapsedSeconds(working.since)
  const { plan, progress, findings } = working
  return (
    <section aria-label="Agent progress" className="space-y-2">
      <div className="flex items-center gap-1">
        <MessageAvatar role="assistant" />
        {mode === 'agent' && <span className="text-sm text-muted-foreground"> · investigating</span>}
      </div>
      <div className="space-y-2 pl-9 text-sm">
        {plan && <p className="text-xs text-muted-foreground">{planLine(plan)}</p>}
        {progress.length > 0 && (
          <ul className="space-y-0.5 font-mono text-xs">
            {progress.map((entry) => (
              <li key={entry.tool} className="flex gap-2">
                <span aria-hidden="true" className={entry.ok === false ? 'text-destructive' : 'text-primary'}>
                  {progressMark(entry)}
                </span>
                <span>{entry.tool}</span>
                <span className="text-muted-foreground">{progressDetail(entry)}</span>
              </li>
            ))}
          </ul>
        )}
        {findings.length > 0 && (
          <ul aria-label="Findings" className="flex flex-wrap gap-1.5">
            {findings.map((finding) => (
              <li key={finding.title} className={cx('rounded-full border px-2.5 py-0.5 text-xs', findingTone(finding.severity))}>
                {finding.title}
              </li>
            ))}
          </ul>
        )}
        <p role="status" className="flex items-center gap-2 text-muted-foreground">
          <Spinner />
          <span>
            {workingStatus(working.activeTools, working.thinking)} · {seconds}s
          </span>
        </p>
      </div>
    </section>
  )
}
