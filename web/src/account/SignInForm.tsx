import type { FormEvent } from 'react'
import { Building2, Lock, Mail, User } from 'lucide-react'
import { Button } from '../ui/Button'
import { TextField } from '../ui/TextField'
import { HumanVerificationWidget } from './HumanVerificationWidget'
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
      {mode === 'create' && (
        <>
          <TextField
            id="signin-name"
            label="Name"
            icon={User}
            placeholder="Your name"
            autoComplete="name"
            value={fields.name}
            onChange={(event) => onFieldChange('name', event.target.value)}
          />
          <TextField
            id="signin-organisation"
            label="Organisation / client"
            icon={Building2}
            placeholder="Acme Corp"
            autoComplete="organization"
            value={fields.organisation}
            onChange={(event) => onFieldChange('organisation', event.target.value)}
          />
        </>
      )}
      <TextField
        id="signin-email"
        label="Email"
        icon={Mail}
        type="email"
        required
        placeholder="you@company.com"
        autoComplete="email"
        value={fields.email}
        onChange={(event) => onFieldChange('email', event.target.value)}
      />
      <TextField
        id="signin-password"
        label="Password"
        icon={Lock}
        type="password"
        required
        autoComplete={mode === 'create' ? 'new-password' : 'current-password'}
        value={fields.password}
        onChange={(event) => onFieldChange('password', event.target.value)}
      />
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
