import type { AgentPlan } from './agent-chat-types'
import type { ToolProgress } from './working-state'

/** Statuses a tool reports while it still runs; any other status means it has finished. */
const RUNNING_STATUSES = new Set(['', 'started', 'start', 'running', 'pending', 'in_progress'])

export function isToolFinished(entry: ToolProgress): boolean {
  return !RUNNING_STATUSES.has(entry.status ?? '')
}

/** "✓" finished fine, "✕" finished with a failure, "●" still running. */
export function progressMark(entry: ToolProgress): string {
  if (!isToolFinished(entry)) return '●'
  return entry.ok === false ? '✕' : '✓'
}

/** "running…" until the tool finishes, then its time in milliseconds. */
export function progressDetail(entry: ToolProgress): string {
  if (!isToolFinished(entry)) return 'running…'
  return entry.elapsedMs !== undefined ? `${entry.elapsedMs}ms` : ''
}

export function planLine(plan: AgentPlan): string {
  const steps = plan.maxIterations !== undefined ? ` · up to ${plan.maxIterations} steps` : ''
  return `${plan.tools.length} capabilities available${steps}`
}

export function workingStatus(activeTools: readonly string[], thinking: boolean): string {
  if (activeTools.length > 0) return `Working: ${activeTools.join(', ')}`
  return thinking ? 'Thinking...' : 'Working...'
}

/** Chip colours of a finding by severity: high red, medium amber, anything else neutral. */
export function findingTone(severity: string | undefined): string {
  if (severity === 'high') return 'border-red-200 bg-red-50 text-red-700'
  if (severity === 'medium') return 'border-amber-200 bg-amber-50 text-amber-800'
  return 'border-border bg-muted text-muted-foreground'
}
