import type { FormEvent } from 'react'
import { Button } from '../ui/Button'
import { TextField } from '../ui/TextField'
import { HumanVerificationWidget } from './HumanVerificationWidget'
import { signInFieldsFor } from './sign-in-fields'
import type { SignInFields, SignInMode } from './sign-in-flow'

interface SignInFormProps {
  mode: SignInMode
  fields: SignInFields
  onFieldChange: (name: keyof SignInFields, value: string) => void
  widgetGeneration: number
  onVerificationChange: (token: string | null) => void
  error: string
  busy: boolean
  onSubmit: () => void
}

export function SignInForm(props: SignInFormProps) {
  const { mode, fields, onFieldChange, error, busy } = props
  const handleSubmit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault()
    props.onSubmit()
  }
  return (
    <form onSubmit={handleSubmit} className="space-y-4">
      {signInFieldsFor(mode).map(({ name, createOnly: _createOnly, ...field }) => (
        <TextField
          key={name}
          id={`signin-${name}`}
          {...field}
          value={fields[name]}
          onChange={(event) => onFieldChange(name, event.target.value)}
        />
      ))}
      <div className="flex justify-center">
        <HumanVerificationWidget key={props.widgetGeneration} onChange={props.onVerificationChange} />
      </div>
      {error && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      <Button type="submit" className="w-full" disabled={busy}>
        {busy ? 'Please wait...' : mode === 'create' ? 'Create account' : 'Sign in'}
      </Button>
    </form>
  )
}
