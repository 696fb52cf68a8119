/**
 * Wraps a lazy import so that it runs once and its module is reused, while a failed load is tried
 * again on the next call instead of failing for the rest of the page's life.
 */
export function retryingLoader<T>(load: () => Promise<T>): () => Promise<T> {
  let loading: Promise<T> | undefined
  return () => {
    loading ??= load().catch((error: unknown) => {
      loading = undefined
      throw error
    })
    return loading
  }
}
