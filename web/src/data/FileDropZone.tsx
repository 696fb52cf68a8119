import { useState, type ReactNode } from 'react'

interface FileDropZoneProps {
  onFiles: (files: File[]) => void
  onActivate: () => void
  children: ReactNode
  label: string
}

/** A zone that highlights while files are dragged over it, hands dropped files on and reacts to a click. */
export function FileDropZone({ onFiles, onActivate, children, label }: FileDropZoneProps) {
  const [dragOver, setDragOver] = useState(false)
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={label}
      data-drag-over={dragOver || undefined}
      className={`cursor-pointer rounded-xl border-2 border-dashed p-6 text-center transition-colors ${
        dragOver ? 'border-primary bg-primary/5' : 'border-border'
      }`}
      onDragOver={(event) => {
        event.preventDefault()
        setDragOver(true)
      }}
      onDragLeave={() => setDragOver(false)}
      onDrop={(event) => {
        event.preventDefault()
        setDragOver(false)
        onFiles(Array.from(event.dataTransfer?.files ?? []))
      }}
      onClick={onActivate}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault()
          onActivate()
        }
      }}
    >
      {children}
    </div>
  )
}
