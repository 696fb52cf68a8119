/**
 * The application-wide hand-off slot for files dropped on the Data and Knowledge pages: the page
 * fills it and opens the chat, which takes the files once.
 */
let waiting: File[] = []

export const pendingFiles = {
  /** Replaces the files waiting for the chat. */
  set(files: readonly File[]): void {
    waiting = [...files]
  },
  /** Returns the waiting files and empties the slot. */
  take(): File[] {
    const files = waiting
    waiting = []
    return files
  },
}
