import { TriangleAlert, X } from 'lucide-react'

/** The page's one dismissible warning line. */
export function ChatNotice({ message, onDismiss }: { message: string; onDismiss: () => void }) {
  return (
    <div role="alert" className="mx-4 mt-3 flex items-start gap-2 rounded-md border border-amber-200 bg-amber-50 px-3 py-2 text-sm text-amber-900">
      <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <span className="flex-1">{message}</span>
      <button type="button" title="Dismiss" aria-label="Dismiss" onClick={onDismiss} className="rounded p-0.5 hover:bg-amber-100">
        <X aria-hidden="true" className="size-4" />
      </button>
    </div>
  )
}
