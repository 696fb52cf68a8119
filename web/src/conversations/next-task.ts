interface TaskScheduler {
  yield?: () => Promise<void>
}

const scheduler = (globalThis as { scheduler?: TaskScheduler }).scheduler

/**
 * Resolves in a later task of the event loop, so that input, rendering and other tasks can run
 * in between; the continuation keeps its priority where the browser supports `scheduler.yield`.
 */
export function nextTask(): Promise<void> {
  if (scheduler?.yield) return scheduler.yield()
  return new Promise((resolve) => setTimeout(resolve, 0))
}
