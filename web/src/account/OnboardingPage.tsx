import { useState } from 'react'
import { useNavigate } from 'react-router'
import { cx } from '../ui/class-names'
import { ErrorBox } from '../ui/ErrorBox'
import { AuthShell } from './AuthShell'
import { createWorkspace } from './create-workspace'
import { errorMessage } from '../core/error-message'
import { OnboardingStep } from './OnboardingStep'

const FIELD_CLASSES = cx(
  'w-full rounded-md border border-input bg-background px-3 text-sm placeholder:text-muted-foreground',
  'focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none',
)

/** Two short steps that create the user's organisation and workspace, then open the chat. */
export function OnboardingPage() {
  const navigate = useNavigate()
  const [step, setStep] = useState<1 | 2>(1)
  const [companyName, setCompanyName] = useState('')
  const [description, setDescription] = useState('')
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')

  const proceed = async () => {
    if (step === 1) {
      if (companyName === '') return
      setError('')
      setStep(2)
      return
    }
    if (description === '' || busy) return
    setBusy(true)
    setError('')
    try {
      await createWorkspace(companyName, description)
      void navigate('/')
    } catch (failure) {
      setError(errorMessage(failure, 'Could not create your workspace. Please try again or contact support.'))
    } finally {
      setBusy(false)
    }
  }

  return (
    <AuthShell wide>
      {step === 1 ? (
        <OnboardingStep
          heading="What's your company name?"
          line="We'll create your organization and workspace"
          buttonLabel="Continue"
          buttonDisabled={companyName === ''}
          onProceed={() => void proceed()}
        >
          <input
            aria-label="Company name"
            autoFocus
            placeholder="Acme Corp"
            value={companyName}
            onChange={(event) => setCompanyName(event.target.value)}
            className={cx(FIELD_CLASSES, 'h-10')}
          />
        </OnboardingStep>
      ) : (
        <OnboardingStep
          heading="Tell me what your company does"
          line="This helps Halvex understand your business context"
          buttonLabel={busy ? 'Creating...' : 'Get Started'}
          buttonDisabled={description === '' || busy}
          onProceed={() => void proceed()}
        >
          <textarea
            aria-label="What your company does"
            autoFocus
            placeholder="We manufacture widgets and sell them online..."
            value={description}
            onChange={(event) => setDescription(event.target.value)}
            className={cx(FIELD_CLASSES, 'h-32 resize-none py-2')}
          />
        </OnboardingStep>
      )}
      {error && <ErrorBox message={error} className="mt-4" />}
      <div className="mt-6 flex gap-2" aria-hidden="true">
        <div className="h-1.5 flex-1 rounded-full bg-primary" />
        <div className={cx('h-1.5 flex-1 rounded-full', step === 2 ? 'bg-primary' : 'bg-muted')} />
      </div>
    </AuthShell>
  )
}
