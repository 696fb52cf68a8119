import { errorMessage } from '../core/error-message'
import { useCallback, useEffect, useState } from 'react'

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
        .catch((failure: unknown) => setError(errorMessage(failure, fallback)))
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
