import { useCallback, useEffect, useState } from 'react'
import { type ConversationSummary } from './conversation-summary'
import { sortNewestFirst } from './conversation-time'
import { deleteConversation, listConversations, renameConversation } from './history-client'

/** The portal's conversations and those of this program's chat. */
export const HISTORY_SOURCES = 'chat,halvex-agent'

function failureText(error: unknown, fallback: string): string {
  return (error instanceof Error && error.message) || fallback
}

/**
 * The stored conversations, newest first, kept fresh when the window regains focus or the page
 * becomes visible. Every failure leaves the list as it was and sets the error line.
 */
export function useConversationHistory() {
  const [entries, setEntries] = useState<ConversationSummary[]>([])
  const [loading, setLoading] = useState(true)
  const [error, setError] = useState('')
  const [busyId, setBusyId] = useState<string | null>(null)

  /** Reads the list; the page starts in the loading state, so the first read needs no reset. */
  const fetchEntries = useCallback(
    () =>
      listConversations(HISTORY_SOURCES)
        .then(
          (list) => setEntries(sortNewestFirst(list)),
          (failure: unknown) => setError(failureText(failure, 'Could not load conversation history')),
        )
        .finally(() => setLoading(false)),
    [],
  )

  const load = useCallback(() => {
    setLoading(true)
    setError('')
    return fetchEntries()
  }, [fetchEntries])

  useEffect(() => {
    const reloadWhenVisible = () => {
      if (document.visibilityState === 'visible') void load()
    }
    void fetchEntries()
    window.addEventListener('focus', reloadWhenVisible)
    document.addEventListener('visibilitychange', reloadWhenVisible)
    return () => {
      window.removeEventListener('focus', reloadWhenVisible)
      document.removeEventListener('visibilitychange', reloadWhenVisible)
    }
  }, [fetchEntries, load])

  const runOnEntry = useCallback(async (id: string, action: () => Promise<void>, fallback: string): Promise<boolean> => {
    setBusyId(id)
    setError('')
    try {
      await action()
      return true
    } catch (failure) {
      setError(failureText(failure, fallback))
      return false
    } finally {
      setBusyId(null)
    }
  }, [])

  const remove = useCallback(
    async (id: string) => {
      const removed = await runOnEntry(id, () => deleteConversation(id), 'Could not delete the conversation')
      if (removed) setEntries((list) => list.filter((entry) => entry.id !== id))
    },
    [runOnEntry],
  )

  const rename = useCallback(
    async (id: string, name: string): Promise<boolean> => {
      const renamed = await runOnEntry(id, () => renameConversation(id, name), 'Could not rename the conversation')
      if (renamed) setEntries((list) => list.map((entry) => (entry.id === id ? { ...entry, name } : entry)))
      return renamed
    },
    [runOnEntry],
  )

  return { entries, loading, error, busyId, load, remove, rename }
}
