import { Check, Copy } from 'lucide-react'
import { useEffect, useState } from 'react'
import { Button } from '../ui/Button'

/** How long "Copied" stays after a copy. */
const COPIED_MS = 1500

/** Copies `text` to the clipboard and says "Copied" for a moment; a failed copy is ignored. */
export function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false)
  useEffect(() => {
    if (!copied) return
    const timer = setTimeout(() => setCopied(false), COPIED_MS)
    return () => clearTimeout(timer)
  }, [copied])
  const copy = () => {
    navigator.clipboard?.writeText(text).then(
      () => setCopied(true),
      () => undefined,
    )
  }
  return (
    <Button variant="ghost" size="sm" title="Copy" aria-label={copied ? 'Copied' : 'Copy'} onClick={copy} className="h-7 gap-1 px-1.5 text-xs text-muted-foreground">
      {copied ? <Check aria-hidden="true" className="size-3.5" /> : <Copy aria-hidden="true" className="size-3.5" />}
      {copied && <span role="status">Copied</span>}
    </Button>
  )
}
