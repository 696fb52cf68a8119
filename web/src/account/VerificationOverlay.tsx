import { ShieldCheck } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { HumanVerificationWidget } from './HumanVerificationWidget'

interface VerificationOverlayProps {
  /** Set while a token is held: the overlay steps aside but its checkbox stays, to report when the token expires. */
  hidden: boolean
  widgetGeneration: number
  onVerificationChange: (token: string | null) => void
  error: string
}

/**
 * Covers the registration until the visitor has passed the human check, and again whenever the
 * check's token expires or is dropped.
 */
export function VerificationOverlay({ hidden, widgetGeneration, onVerificationChange, error }: VerificationOverlayProps) {
  const navigate = useNavigate()
  return (
    <div
      hidden={hidden}
      className="fixed inset-0 z-50 flex items-center justify-center bg-background/95 p-4 backdrop-blur-sm"
    >
      <Card role="dialog" aria-modal="true" aria-labelledby="verify-title" className="w-full max-w-sm space-y-4 p-6 text-center">
        <ShieldCheck aria-hidden="true" className="mx-auto size-10 text-primary" />
        <h2 id="verify-title" className="text-lg font-semibold">
          Verify you're human
        </h2>
        <p className="text-sm text-muted-foreground">
          Complete the quick check to start creating your account with Halvex Agent.
        </p>
        <div className="flex justify-center">
          <HumanVerificationWidget key={widgetGeneration} onChange={onVerificationChange} />
        </div>
        {error && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
        <Button variant="link" className="text-sm" onClick={() => void navigate('/auth')}>
          Prefer to sign in instead?
        </Button>
      </Card>
    </div>
  )
}
