import { useCallback, useEffect, useRef } from 'react'

/**
 * Keeps the keyboard in the composer: its field has the focus when the page opens and again
 * whenever an answer ends (the field is disabled while one streams). `focus` puts it there on
 * demand, e.g. after New Chat.
 */
export function useComposerFocus(streaming: boolean) {
  const fieldRef = useRef<HTMLTextAreaElement>(null)
  useEffect(() => {
    if (!streaming) fieldRef.current?.focus()
  }, [streaming])
  const focus = useCallback(() => fieldRef.current?.focus(), [])
  return { fieldRef, focus }
}

/** Escape stops the running answer, unless something on the page (a dialog, the palette) took it. */
export function useEscapeToStop(busy: boolean, stop: () => void): void {
  useEffect(() => {
    if (!busy) return
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) stop()
    }
    document.addEventListener('keydown', onKeyDown)
    return () => document.removeEventListener('keydown', onKeyDown)
  }, [busy, stop])
}
