import { useState } from 'react'
import { ArrowRight } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { cx } from '../ui/class-names'
import { ErrorBox } from '../ui/ErrorBox'
import { AuthShell } from './AuthShell'
import { createWorkspace } from './create-workspace'
import { errorMessage } from './error-message'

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
        <div className="space-y-4">
          <div className="space-y-1">
            <h2 className="text-xl font-semibold">What's your company name?</h2>
            <p className="text-sm text-muted-foreground">We'll create your organization and workspace</p>
          </div>
          <input
            aria-label="Company name"
            autoFocus
            placeholder="Acme Corp"
            value={companyName}
            onChange={(event) => setCompanyName(event.target.value)}
            className={cx(FIELD_CLASSES, 'h-10')}
          />
          <Button className="w-full" disabled={companyName === ''} onClick={() => void proceed()}>
            Continue
            <ArrowRight aria-hidden="true" className="size-4" />
          </Button>
        </div>
      ) : (
        <div className="space-y-4">
          <div className="space-y-1">
            <h2 className="text-xl font-semibold">Tell me what your company does</h2>
            <p className="text-sm text-muted-foreground">This helps Halvex understand your business context</p>
          </div>
          <textarea
            aria-label="What your company does"
            autoFocus
            placeholder="We manufacture widgets and sell them online..."
            value={description}
            onChange={(event) => setDescription(event.target.value)}
            className={cx(FIELD_CLASSES, 'h-32 resize-none py-2')}
          />
          <Button className="w-full" disabled={description === '' || busy} onClick={() => void proceed()}>
            {busy ? 'Creating...' : 'Get Started'}
            <ArrowRight aria-hidden="true" className="size-4" />
          </Button>
        </div>
      )}
      {error && <ErrorBox message={error} className="mt-4" />}
      <div className="mt-6 flex gap-2" aria-hidden="true">
        <div className="h-1.5 flex-1 rounded-full bg-primary" />
        <div className={cx('h-1.5 flex-1 rounded-full', step === 2 ? 'bg-primary' : 'bg-muted')} />
      </div>
    </AuthShell>
  )
}
