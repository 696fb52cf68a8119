import { useState } from 'react'
import { Sparkles } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { createAccountErrorText, newPasswordProblem } from './account-form-errors'
import { AuthShell } from './AuthShell'
import { errorMessage } from '../core/error-message'
import { SignInForm } from './SignInForm'
import { submitSignIn, type SignInFields, type SignInMode } from './sign-in-flow'
import { useLeaveWhenSignedIn } from './use-leave-when-signed-in'
import { useVerificationToken } from './use-verification-token'

const EMPTY_FIELDS: SignInFields = { name: '', email: '', password: '', organisation: '' }

/** Sign-in with e-mail and password, plus a short form that creates an account and organisation. */
export function SignInPage() {
  const navigate = useNavigate()
  const [mode, setMode] = useState<SignInMode>('sign-in')
  const [fields, setFields] = useState(EMPTY_FIELDS)
  const [error, setError] = useState('')
  const [busy, setBusy] = useState(false)
  const verification = useVerificationToken()
  useLeaveWhenSignedIn()

  const submit = async () => {
    setError('')
    const passwordProblem = mode === 'create' ? newPasswordProblem(fields.password) : null
    if (passwordProblem) {
      setError(passwordProblem)
      return
    }
    if (!verification.token) {
      setError('Please complete the CAPTCHA verification.')
      return
    }
    setBusy(true)
    try {
      void navigate(await submitSignIn(mode, fields, verification.token))
    } catch (failure) {
      verification.reset()
      const message = errorMessage(failure, 'Authentication failed')
      setError(mode === 'create' ? createAccountErrorText(message) : message)
    } finally {
      setBusy(false)
    }
  }

  const creating = mode === 'create'
  return (
    <AuthShell>
      <div className="mb-6 space-y-1 text-center">
        <h2 className="text-xl font-semibold">{creating ? 'Create account' : 'Sign in'}</h2>
        <p className="text-sm text-muted-foreground">{creating ? 'Get started with Halvex' : 'Welcome back'}</p>
      </div>
      {creating && (
        <Button className="mb-6 w-full" onClick={() => void navigate('/register')}>
          <Sparkles aria-hidden="true" className="size-4" />
          Create my account with Halvex Agent
        </Button>
      )}
      <SignInForm
        mode={mode}
        fields={fields}
        onFieldChange={(name, value) => setFields((current) => ({ ...current, [name]: value }))}
        widgetGeneration={verification.generation}
        onVerificationChange={verification.setToken}
        error={error}
        busy={busy}
        onSubmit={() => void submit()}
      />
      <div className="mt-6 text-center">
        <Button variant="link" className="text-sm" onClick={() => setMode(creating ? 'sign-in' : 'create')}>
          {creating ? 'Already have an account? Sign in' : "Don't have an account? Sign up"}
        </Button>
      </div>
    </AuthShell>
  )
}
