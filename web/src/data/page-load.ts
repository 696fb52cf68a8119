import { useCallback, useEffect, useState } from 'react'

/** The error's own message, else the action's fixed text. */
export function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

/**
 * A page's load on entry and on "Refresh": the loading flag (on at first) and `reload`. A failure goes
 * to the page's message slot through `setError` (its message, else `fallback`); `reload` clears it
 * first. `request` and `setError` must keep their identity between renders.
 */
export function usePageLoad(request: () => Promise<unknown>, fallback: string, setError: (error: string) => void) {
  const [loading, setLoading] = useState(true)
  const run = useCallback(
    () =>
      request()
        .catch((failure: unknown) => setError(messageOf(failure, fallback)))
        .finally(() => setLoading(false)),
    [request, fallback, setError],
  )

  useEffect(() => {
    void run()
  }, [run])

  const reload = () => {
    setLoading(true)
    setError('')
    void run()
  }

  return { loading, reload }
}
