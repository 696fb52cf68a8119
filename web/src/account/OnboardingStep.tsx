import type { ReactNode } from 'react'
import { ArrowRight } from 'lucide-react'
import { Button } from '../ui/Button'

interface OnboardingStepProps {
  heading: string
  line: string
  /** The step's input. */
  children: ReactNode
  buttonLabel: string
  buttonDisabled: boolean
  onProceed: () => void
}

/** One onboarding question: heading, explanation, the input and the button that moves on. */
export function OnboardingStep({ heading, line, children, buttonLabel, buttonDisabled, onProceed }: OnboardingStepProps) {
  return (
    <div className="space-y-4">
      <div className="space-y-1">
        <h2 className="text-xl font-semibold">{heading}</h2>
        <p className="text-sm text-muted-foreground">{line}</p>
      </div>
      {children}
      <Button className="w-full" disabled={buttonDisabled} onClick={onProceed}>
        {buttonLabel}
        <ArrowRight aria-hidden="true" className="size-4" />
      </Button>
    </div>
  )
}
