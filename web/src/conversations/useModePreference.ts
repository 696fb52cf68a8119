import { useCallback, useEffect, useRef, useState } from 'react'
import type { AgentMode } from './agent-chat-types'
import { loadPreferredMode, savePreferredMode } from './agent-preferences'
import { DEFAULT_AGENT_PREFERENCES } from './chat-constants'

/**
 * The chat mode: the user's stored default once it has loaded, unless they picked a mode on this
 * page first. Picking a mode also stores it as their default.
 */
export function useModePreference(): [AgentMode, (mode: AgentMode) => void] {
  const [mode, setMode] = useState<AgentMode>(DEFAULT_AGENT_PREFERENCES.defaultMode)
  const chosenRef = useRef(false)

  useEffect(() => {
    let active = true
    void loadPreferredMode().then((preferred) => {
      if (active && preferred && !chosenRef.current) setMode(preferred)
    })
    return () => {
      active = false
    }
  }, [])

  const chooseMode = useCallback((next: AgentMode) => {
    chosenRef.current = true
    setMode(next)
    void savePreferredMode(next)
  }, [])

  return [mode, chooseMode]
}
