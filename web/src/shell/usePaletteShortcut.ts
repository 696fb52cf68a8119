import { useEffect, useState } from 'react'
import { isPaletteShortcut } from './palette-rules'

/** Whether the palette is open; Ctrl+K (Cmd+K) anywhere in the signed-in app opens it. */
export function usePaletteShortcut() {
  const [open, setOpen] = useState(false)
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return
      event.preventDefault()
      setOpen(true)
    }
    document.addEventListener('keydown', onKeyDown)
    return () => document.removeEventListener('keydown', onKeyDown)
  }, [])
  return { open, close: () => setOpen(false) }
}
