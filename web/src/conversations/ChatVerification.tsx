import { ShieldCheck } from 'lucide-react'
import { HumanVerificationWidget } from '../account/HumanVerificationWidget'

/** The check a web deployment asks for before the first message; it reports a passed check once. */
export function ChatVerification({ onVerified }: { onVerified: () => void }) {
  return (
    <div className="mb-3 space-y-2 rounded-lg border border-border bg-muted/40 p-3">
      <div className="flex items-center gap-2">
        <ShieldCheck aria-hidden="true" className="size-4 text-primary" />
        <h3 className="text-sm font-semibold">Verify you're human</h3>
      </div>
      <p className="text-xs text-muted-foreground">Complete the quick check to start chatting with Halvex Agent.</p>
      {/* An expired token does not take the passed check back. */}
      <HumanVerificationWidget onChange={(token) => token && onVerified()} />
    </div>
  )
}
