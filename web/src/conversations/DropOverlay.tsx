import { Upload } from 'lucide-react'

/** Shown while files are dragged over the chat page. */
export function DropOverlay() {
  return (
    <div className="pointer-events-none fixed inset-0 z-50 flex items-center justify-center bg-background/80 backdrop-blur-sm">
      <div className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed border-primary px-10 py-8 text-center">
        <Upload aria-hidden="true" className="size-8 text-primary" />
        <p className="text-base font-semibold">Drop files to attach</p>
        <p className="text-sm text-muted-foreground">CSV, Excel, PDF, images — up to 20 MB each</p>
      </div>
    </div>
  )
}
