import type { AgentMode } from './agent-chat-types'
import { agentPrompt } from './agent-prompts'

/** Mode preference of a user that has not chosen one; shared with the agent settings. */
export const DEFAULT_AGENT_PREFERENCES: { defaultMode: AgentMode } = { defaultMode: 'agent' }

export const AGENT_PREFERENCES_KEY = 'agent_preferences'

/** Tag of this client on every chat request. */
export const CHAT_SOURCE = 'halvex-agent'

/** The chat always asks across all workspaces. */
export const CHAT_WORKSPACE_ID = 'all'

export const INCOMPLETE_ANSWER_TEXT = "I couldn't produce a complete response. Please try again."

export const STOPPED_TEXT = 'Stopped.'

/** Sent when a request has no message of its own. */
export const DEFAULT_AGENT_MESSAGE = 'What would you like me to help you with?'

export const DEFAULT_SUGGESTIONS: readonly string[] = [
  agentPrompt('suggestion.orders-last-month'),
  agentPrompt('suggestion.summarise-sources'),
  agentPrompt('suggestion.sales-report'),
  agentPrompt('suggestion.plan-billing'),
  agentPrompt('suggestion.invite-member'),
]
