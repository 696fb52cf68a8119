import type { AgentMode } from './agent-chat-types'

/** What the decision service learns about an attached file; the file itself is not sent. */
export interface AttachmentDescriptor {
  name: string
  kind: 'spreadsheet' | 'document' | 'image' | 'other'
  mimeType: string
  size: number
  contexts: string[]
  rowCount?: number
  sheetCount?: number
  headers?: string[]
  domain?: string | null
}

/** Owned by the server and passed back unchanged; the chat reads only these members. */
export interface ConversationState {
  unresolved_questions?: unknown[]
  approval_state?: string
  selected_options?: { usage?: string; [member: string]: unknown }
  [member: string]: unknown
}

export interface DecisionOption {
  id: string
  label: string
  description?: string
}

export interface Decision {
  question: string
  detail?: string
  options: DecisionOption[]
  allowFreeText?: boolean
}

export interface ExecutionRequest {
  message?: string
  files_required?: string[]
  contexts?: string[]
}

export interface EvaluationResult {
  state: ConversationState
  decision?: Decision
  execution_request?: ExecutionRequest
}

export interface EvaluationRequest {
  message: string
  option?: string
  conversationId?: string
  workspaceId: string
  mode?: AgentMode
  attachments: AttachmentDescriptor[]
  sources: { name: string; structured: boolean }[]
  state?: ConversationState | null
  history: { role: string; content: string }[]
}

/** The option id that marks the cancel choice of a decision. */
export const CANCEL_OPTION_ID = 'confirm:cancel'

/** Messages sent to the decision service with each evaluation. */
export const DECISION_HISTORY_LENGTH = 8
