import type { AgentInteraction, RichResponse, TokenUsage } from './chat-message'

export type AgentMode = 'agent' | 'chat'

/** One request to the agent. */
export interface AgentChatRequest {
  message: string
  /** Extra context for the agent, such as file profiles or dataset notes. */
  context?: string
  /** The attached data is for this answer only and must not be kept. */
  temporary?: boolean
  /** Existing conversation to continue; none starts a new one. */
  conversationId?: string
  workspaceId?: string
  /** Tag of the client that asks. */
  source?: string
  mode?: AgentMode
  /** The answer replaces the conversation's last answer instead of adding an exchange. */
  regenerate?: boolean
  files?: File[]
  /** Ask on behalf of this user instead of the signed-in one. */
  userId?: string
  /** Organisation of the request; an empty text counts as given. */
  organisationId?: string
  signal?: AbortSignal
}

/** A file as the chat endpoint receives it. */
export interface EncodedAttachment {
  name: string
  mimeType: string
  base64: string
}

export interface AgentPlan {
  tools: unknown[]
  maxIterations?: number
}

export interface AgentProgress {
  tool: string
  status?: string
  ok?: boolean
  elapsedMs?: number
  error?: string
}

export interface AgentFinding {
  title: string
  severity?: string
  status?: string
  tool?: string
}

/** What the agent delivered at the end of an answer. */
export interface AgentCompletion {
  conversationId: string
  sources?: unknown
  toolResults?: unknown
  usage?: TokenUsage | null
  elapsedMs?: number | null
  agents?: unknown[]
  richResponse?: RichResponse | null
  interaction?: AgentInteraction | null
}

/** Receivers of the stream's events; every one is optional. */
export interface AgentChatCallbacks {
  onThinking?: () => void
  onToolStart?: (tool: string) => void
  onToolComplete?: (tool: string, success: boolean) => void
  onEvent?: (type: string, event: Record<string, unknown>) => void
  onPlan?: (plan: AgentPlan) => void
  onProgress?: (progress: AgentProgress) => void
  onFinding?: (finding: AgentFinding) => void
  /** A piece of answer text to append. */
  onToken?: (text: string) => void
  onComplete?: (completion: AgentCompletion) => void
  onError?: (message: string, code?: string) => void
}
