import { useCallback, useEffect, useRef, useState } from 'react'
import { type ConversationSummary } from './conversation-summary'
import { sortNewestFirst } from './conversation-time'
import { deleteConversation, listConversations, renameConversation } from './history-client'

/** The portal's conversations, those of this program's chat and the investigations of insights. */
export const HISTORY_SOURCES = 'chat,halvex-agent,investigation'

function failureText(error: unknown, fallback: string): string {
  return (error instanceof Error && error.message) || fallback
}

/** Typing pauses this long before the list is searched. */
const SEARCH_DELAY_MS = 250

/**
 * The stored conversations, newest first, searched by `search` (title and message text), kept fresh
 * when the window regains focus or the page becomes visible (once when both happen together). Only
 * the answer of the latest read is shown: an older one that arrives late is dropped. Every failure
 * leaves the list as it was and sets the error line.
 */
export function useConversationHistory(search = '') {
  const [entries, setEntries] = useState<ConversationSummary[]>([])
  const [loading, setLoading] = useState(true)
  const [error, setError] = useState('')
  const [busyId, setBusyId] = useState<string | null>(null)
  const latestRead = useRef(0)
  const searchRef = useRef(search)

  /** Reads the list; the page starts in the loading state, so the first read needs no reset. */
  const fetchEntries = useCallback(() => {
    const read = ++latestRead.current
    const isLatest = () => read === latestRead.current
    return listConversations(HISTORY_SOURCES, searchRef.current)
      .then(
        (list) => isLatest() && setEntries(sortNewestFirst(list)),
        (failure: unknown) => isLatest() && setError(failureText(failure, 'Could not load conversation history')),
      )
      .finally(() => isLatest() && setLoading(false))
  }, [])

  const load = useCallback(() => {
    setLoading(true)
    setError('')
    return fetchEntries()
  }, [fetchEntries])

  useEffect(() => {
    if (searchRef.current === search) return
    searchRef.current = search
    const timer = setTimeout(() => void load(), SEARCH_DELAY_MS)
    return () => clearTimeout(timer)
  }, [search, load])

  useEffect(() => {
    // Focus and visibility often change together: one read serves both.
    let refreshing = false
    const reloadWhenVisible = () => {
      if (document.visibilityState !== 'visible' || refreshing) return
      refreshing = true
      void load().finally(() => {
        refreshing = false
      })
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
