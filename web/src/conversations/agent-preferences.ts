import { getSetting, setSetting } from '../core/api'
import { getCurrentUserId } from '../core/identity'
import type { AgentMode } from './agent-chat-types'
import { AGENT_PREFERENCES_KEY, DEFAULT_AGENT_PREFERENCES } from './chat-constants'
import { isRecord } from './json-fields'

/** The user's stored chat mode; nothing when signed out, unset or unreadable. */
export async function loadPreferredMode(): Promise<AgentMode | undefined> {
  try {
    const userId = await getCurrentUserId()
    if (!userId) return undefined
    const preferences = await getSetting<unknown>(AGENT_PREFERENCES_KEY, { userId }, DEFAULT_AGENT_PREFERENCES)
    const mode = isRecord(preferences) ? preferences.defaultMode : undefined
    return mode === 'agent' || mode === 'chat' ? mode : undefined
  } catch {
    return undefined
  }
}

/** Stores the mode the user picked as their default; a failure only loses the preference. */
export async function savePreferredMode(mode: AgentMode): Promise<void> {
  try {
    const userId = await getCurrentUserId()
    if (userId) await setSetting(AGENT_PREFERENCES_KEY, { defaultMode: mode }, { userId })
  } catch {
    // The mode still applies to this page; only the stored default stays as it was.
  }
}
