import { Paperclip } from 'lucide-react'
import { useRef } from 'react'
import { Button } from '../ui/Button'

/** Opens the file picker (several files); the picker is reset so the same file can be picked again. */
export function AttachButton({ disabled, onFiles }: { disabled: boolean; onFiles: (files: File[]) => void }) {
  const inputRef = useRef<HTMLInputElement>(null)
  return (
    <>
      <input
        ref={inputRef}
        type="file"
        multiple
        hidden
        data-testid="attach-input"
        onChange={(event) => {
          const files = [...(event.target.files ?? [])]
          event.target.value = ''
          if (files.length > 0) onFiles(files)
        }}
      />
      <Button variant="ghost" size="icon" title="Attach files" aria-label="Attach files" disabled={disabled} onClick={() => inputRef.current?.click()}>
        <Paperclip aria-hidden="true" className="size-4" />
      </Button>
    </>
  )
}
