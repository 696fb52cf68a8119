import { FileText, X } from 'lucide-react'
import { formatAttachmentSize } from './attachment-rules'

/** The files attached for the next message, each removable. */
export function AttachmentChips({ files, onRemove }: { files: readonly File[]; onRemove: (file: File) => void }) {
  if (files.length === 0) return null
  return (
    <ul aria-label="Attachments" className="mx-auto mb-2 flex max-w-3xl flex-wrap gap-2">
      {files.map((file) => (
        <li key={`${file.name}:${file.size}`} className="flex items-center gap-1.5 rounded-md border border-border bg-muted/50 px-2 py-1 text-xs">
          <FileText aria-hidden="true" className="size-3.5" />
          <span className="max-w-48 truncate">{file.name}</span>
          <span className="text-muted-foreground">{formatAttachmentSize(file.size)}</span>
          <button type="button" title="Remove" aria-label={`Remove ${file.name}`} onClick={() => onRemove(file)} className="rounded p-0.5 hover:bg-accent">
            <X aria-hidden="true" className="size-3" />
          </button>
        </li>
      ))}
    </ul>
  )
}
