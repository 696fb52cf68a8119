import type { AgentFinding, AgentPlan, AgentProgress } from './agent-chat-types'

/** Progress of one tool as the working block lists it. */
export interface ToolProgress {
  tool: string
  status?: string
  ok?: boolean
  elapsedMs?: number
}

/** The phases and steps of the running request. */
export interface WorkingState {
  streaming: boolean
  thinking: boolean
  /** Answer text has started to arrive. */
  hasText: boolean
  /** Tools that started and have not completed, in start order. */
  activeTools: string[]
  plan: AgentPlan | null
  /** One entry per tool, in the order the tools first reported. */
  progress: ToolProgress[]
  findings: AgentFinding[]
  /** Start of the running step (milliseconds since the epoch), for the elapsed-seconds ticker. */
  since: number | null
}

export type WorkingAction =
  | { type: 'start'; at: number }
  | { type: 'thinking' }
  | { type: 'toolStart'; tool: string }
  | { type: 'toolComplete'; tool: string }
  | { type: 'plan'; plan: AgentPlan }
  | { type: 'progress'; progress: AgentProgress }
  | { type: 'finding'; finding: AgentFinding }
  | { type: 'text' }
  | { type: 'finish' }

export const MAX_FINDINGS = 5

export const IDLE_WORKING: WorkingState = {
  streaming: false,
  thinking: false,
  hasText: false,
  activeTools: [],
  plan: null,
  progress: [],
  findings: [],
  since: null,
}

function withProgress(list: ToolProgress[], { tool, status, ok, elapsedMs }: AgentProgress): ToolProgress[] {
  const entry: ToolProgress = { tool, status, ok, elapsedMs }
  const index = list.findIndex((item) => item.tool === tool)
  return index === -1 ? [...list, entry] : list.map((item, position) => (position === index ? entry : item))
}

function withFinding(list: AgentFinding[], finding: AgentFinding): AgentFinding[] {
  if (list.length >= MAX_FINDINGS || list.some((item) => item.title === finding.title)) return list
  return [...list, finding]
}

export function workingReducer(state: WorkingState, action: WorkingAction): WorkingState {
  switch (action.type) {
    case 'start':
      return { ...IDLE_WORKING, streaming: true, thinking: true, since: action.at }
    case 'thinking':
      return state.thinking ? state : { ...state, thinking: true }
    case 'toolStart':
      return {
        ...state,
        thinking: false,
        activeTools: state.activeTools.includes(action.tool) ? state.activeTools : [...state.activeTools, action.tool],
      }
    case 'toolComplete':
      return { ...state, activeTools: state.activeTools.filter((tool) => tool !== action.tool) }
    case 'plan':
      return { ...state, plan: action.plan }
    case 'progress':
      return { ...state, progress: withProgress(state.progress, action.progress) }
    case 'finding': {
      const findings = withFinding(state.findings, action.finding)
      return findings === state.findings ? state : { ...state, findings }
    }
    case 'text':
      return state.hasText ? state : { ...state, hasText: true, thinking: false }
    case 'finish':
      return { ...state, streaming: false, thinking: false, hasText: false, activeTools: [], since: null }
  }
}
