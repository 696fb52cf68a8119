/** Schedules work for the next display frame. */
export interface FrameScheduler {
  request(callback: () => void): number
  cancel(handle: number): void
}

const displayFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
}

/**
 * The answer text of the running request, kept outside the rendered state. Pieces are appended as
 * they arrive; subscribers see the text at most once per display frame, however fast they come.
 */
export function createLiveText(frames: FrameScheduler = displayFrames) {
  let received = ''
  let shown = ''
  let pendingFrame: number | null = null
  const listeners = new Set<() => void>()

  const publish = (text: string): void => {
    if (text === shown) return
    shown = text
    listeners.forEach((listener) => listener())
  }

  const hold = (): void => {
    if (pendingFrame !== null) frames.cancel(pendingFrame)
    pendingFrame = null
  }

  return {
    append(piece: string): void {
      received += piece
      pendingFrame ??= frames.request(() => {
        pendingFrame = null
        publish(received)
      })
    },
    /** All text received so far, including what is not on screen yet. */
    received: (): string => received,
    /** The text on screen. */
    shown: (): string => shown,
    /** Drops a pending refresh: the text on screen stays as it is until the next reset. */
    hold,
    /** Drops a pending refresh and empties the text. */
    reset(): void {
      hold()
      received = ''
      publish('')
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
  }
}

export type LiveText = ReturnType<typeof createLiveText>
