import { LockKeyhole } from 'lucide-react'
import { useId, useState, type InputHTMLAttributes, type ReactNode } from 'react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { Spinner } from '../ui/Spinner'
import {
  initialSetupForm,
  saveSecureIntegration,
  SETUP_SYSTEMS,
  setupFormProblem,
  type IntegrationSetupForm,
} from './integration-setup'

const SAVE_FAILED_TEXT = 'Could not save integration configuration'
const METHODS = [
  { value: 'GET', label: 'GET' },
  { value: 'POST', label: 'POST' },
] as const
const GRANT_TYPES = [
  { value: 'client_credentials', label: 'Client credentials' },
  { value: 'password', label: 'Username/password' },
] as const
const FIELD_CLASSES =
  'h-9 w-full rounded-md border border-input bg-background px-3 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring'

function Labelled({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId()
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="text-xs font-medium">
        {label}
      </label>
      {children(id)}
    </div>
  )
}

interface SetupCardProps {
  /** The agent's question, shown above the form. */
  question: string
  /** Values the agent already knows (name, type, endpoint, …). */
  integration: unknown
  /** Called with the saved configuration's name. */
  onSaved: (name: string) => void
}

/**
 * The form the chat shows when the agent asks for credentials: secrets are typed here and saved to
 * the workspace settings, never sent into the conversation.
 */
export function IntegrationSetupCard({ question, integration, onSaved }: SetupCardProps) {
  const [form, setForm] = useState<IntegrationSetupForm>(() => initialSetupForm(integration))
  const [saving, setSaving] = useState(false)
  const [error, setError] = useState<string | null>(null)

  const field = (member: keyof IntegrationSetupForm, label: string, props: InputHTMLAttributes<HTMLInputElement> = {}) => (
    <Labelled label={label}>
      {(id) => (
        <input
          id={id}
          className={FIELD_CLASSES}
          value={form[member]}
          onChange={(event) => setForm((current) => ({ ...current, [member]: event.target.value }))}
          {...props}
        />
      )}
    </Labelled>
  )

  const choice = <K extends 'type' | 'method' | 'grantType'>(member: K, label: string, options: readonly { value: IntegrationSetupForm[K]; label: string }[]) => (
    <Labelled label={label}>
      {(id) => (
        <select
          id={id}
          className={FIELD_CLASSES}
          value={form[member]}
          onChange={(event) => setForm((current) => ({ ...current, [member]: event.target.value as IntegrationSetupForm[K] }))}
        >
          {options.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      )}
    </Labelled>
  )

  const save = async () => {
    const problem = setupFormProblem(form)
    setError(problem)
    if (problem) return
    setSaving(true)
    try {
      onSaved(await saveSecureIntegration(form))
    } catch (failure) {
      setError((failure instanceof Error && failure.message) || SAVE_FAILED_TEXT)
    } finally {
      setSaving(false)
    }
  }

  return (
    <Card role="group" aria-label="Secure integration setup" className="space-y-3 p-4">
      <div className="flex items-center gap-2">
        <LockKeyhole aria-hidden="true" className="size-4 text-primary" />
        <h3 className="text-sm font-semibold">Secure integration setup</h3>
      </div>
      <p className="text-sm text-muted-foreground">
        {question} Credentials below are saved directly to workspace settings and are not sent back to chat.
      </p>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        {field('name', 'Integration name', { placeholder: 'e.g. Sales API' })}
        {choice('type', 'System', SETUP_SYSTEMS)}
        {field('dataUrl', 'Data endpoint URL', { placeholder: 'https://api.example.com/v1/orders' })}
        {field('endpointLabel', 'Endpoint label', { placeholder: 'Orders' })}
        {choice('method', 'HTTP method', METHODS)}
        {field('dataType', 'Data type', { placeholder: 'orders' })}
        {field('responsePath', 'Response path', { placeholder: 'data' })}
        {choice('grantType', 'Authentication', GRANT_TYPES)}
        {form.grantType === 'client_credentials' ? (
          <>
            {field('clientId', 'Client ID', { autoComplete: 'off' })}
            {field('clientSecret', 'Client secret', { type: 'password', autoComplete: 'new-password' })}
            {field('apiKey', 'API key (if required)', { type: 'password', autoComplete: 'new-password' })}
          </>
        ) : (
          <>
            {field('username', 'Username', { autoComplete: 'off' })}
            {field('password', 'Password', { type: 'password', autoComplete: 'new-password' })}
          </>
        )}
        {field('tokenUrl', 'Token URL (optional)', { placeholder: 'https://auth.example.com/oauth/token' })}
        {field('scope', 'Scope (optional)')}
      </div>
      {error && (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      )}
      <Button size="sm" disabled={saving || form.name.trim() === '' || form.dataUrl.trim() === ''} onClick={() => void save()}>
        {saving && <Spinner />}
        Save securely
      </Button>
    </Card>
  )
}
