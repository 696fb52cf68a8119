import { X } from 'lucide-react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { Spinner } from '../ui/Spinner'
import { EndpointFields } from './EndpointFields'
import { LabelledCheckbox, LabelledInput, LabelledSelect } from './form-controls'
import { defaultGrantType, endpointsOf, INTEGRATION_TYPES, newEndpoint } from './integration-config'
import type { IntegrationConfig, IntegrationEndpoint } from './integration-types'

const GRANT_TYPES = [
  { value: 'client_credentials', label: 'Client credentials' },
  { value: 'password', label: 'Password' },
] as const

interface IntegrationEditorProps {
  record: IntegrationConfig
  existing: boolean
  saving: boolean
  onChange: (record: IntegrationConfig) => void
  onSave: () => void
  onClose: () => void
}

/** The form of one integration: credentials, endpoints and flags. Nothing is stored before "Save". */
export function IntegrationEditor({ record, existing, saving, onChange, onSave, onClose }: IntegrationEditorProps) {
  const set = (key: keyof IntegrationConfig) => (value: string) => onChange({ ...record, [key]: value })
  const endpoints = endpointsOf(record)
  const setEndpoint = (index: number, endpoint: IntegrationEndpoint) =>
    onChange({ ...record, endpoints: endpoints.map((entry, at) => (at === index ? endpoint : entry)) })
  const secret = { type: 'password', autoComplete: 'new-password' } as const

  return (
    <Card className="space-y-4 p-4">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">{existing ? 'Edit integration' : 'New integration'}</h2>
        <Button variant="ghost" size="icon" title="Close" aria-label="Close" onClick={onClose}>
          <X className="size-4" aria-hidden />
        </Button>
      </div>
      <div className="grid gap-3 sm:grid-cols-2">
        <LabelledInput label="Name" placeholder="e.g. Sage Production" value={record.name ?? ''} onChange={set('name')} />
        <LabelledSelect
          label="Type"
          value={record.type ?? 'custom'}
          options={INTEGRATION_TYPES}
          onChange={(type) => onChange({ ...record, type, grantType: defaultGrantType(type) })}
        />
        <LabelledSelect label="Grant type" value={record.grantType ?? 'client_credentials'} options={GRANT_TYPES} onChange={set('grantType')} />
        <LabelledInput
          label="Token URL"
          placeholder="https://auth.example.com/oauth/token"
          value={record.tokenUrl ?? ''}
          onChange={set('tokenUrl')}
        />
        <LabelledInput label="Client ID" value={record.clientId ?? ''} onChange={set('clientId')} autoComplete="off" />
        <LabelledInput label="Client secret" value={record.clientSecret ?? ''} onChange={set('clientSecret')} {...secret} />
        <LabelledInput label="Username" value={record.username ?? ''} onChange={set('username')} autoComplete="off" />
        <LabelledInput label="Password" value={record.password ?? ''} onChange={set('password')} {...secret} />
        <LabelledInput label="API key" value={record.apiKey ?? ''} onChange={set('apiKey')} {...secret} />
        <LabelledInput label="Scope" value={record.scope ?? ''} onChange={set('scope')} />
      </div>
      <LabelledInput
        label="AI objective (what the agent should use this data for)"
        placeholder="e.g. Track sales orders and revenue"
        value={record.ai_objective ?? ''}
        onChange={set('ai_objective')}
      />
      <section className="space-y-2">
        <div className="flex items-center justify-between">
          <h3 className="font-medium">Endpoints</h3>
          <Button
            variant="outline"
            size="sm"
            onClick={() => onChange({ ...record, endpoints: [...endpoints, newEndpoint()] })}
          >
            Add endpoint
          </Button>
        </div>
        {endpoints.length === 0 && (
          <p className="text-sm text-muted-foreground">No endpoints yet. Add at least one to sync data.</p>
        )}
        {endpoints.map((endpoint, index) => (
          <EndpointFields
            key={endpoint.id}
            endpoint={endpoint}
            onChange={(changed) => setEndpoint(index, changed)}
            onRemove={() => onChange({ ...record, endpoints: endpoints.filter((_, at) => at !== index) })}
          />
        ))}
      </section>
      <div className="space-y-2">
        <LabelledCheckbox checked={record.enabled !== false} onChange={(enabled) => onChange({ ...record, enabled })}>
          Enabled (the agent may query this integration)
        </LabelledCheckbox>
        <LabelledCheckbox
          checked={record.ai_feed_enabled !== false}
          onChange={(checked) => onChange({ ...record, ai_feed_enabled: checked })}
        >
          Show in AI Feed
        </LabelledCheckbox>
        <LabelledCheckbox
          checked={record.push_to_knowledge !== false}
          onChange={(checked) => onChange({ ...record, push_to_knowledge: checked })}
        >
          Push synced records to the knowledge base
        </LabelledCheckbox>
      </div>
      <div className="flex gap-2">
        <Button onClick={onSave} disabled={saving}>
          {saving && <Spinner />}
          Save
        </Button>
        <Button variant="outline" onClick={onClose}>
          Cancel
        </Button>
      </div>
    </Card>
  )
}
