import { Button } from '../ui/Button'
import { LabelledInput, LabelledSelect } from './form-controls'
import { METHOD_OPTIONS } from './integration-config'
import type { IntegrationEndpoint } from './integration-types'

interface EndpointFieldsProps {
  endpoint: IntegrationEndpoint
  onChange: (endpoint: IntegrationEndpoint) => void
  onRemove: () => void
}

/** The fields of one endpoint in the integration editor. */
export function EndpointFields({ endpoint, onChange, onRemove }: EndpointFieldsProps) {
  const set = (key: keyof IntegrationEndpoint) => (value: string) => onChange({ ...endpoint, [key]: value })
  return (
    <fieldset className="grid gap-3 rounded-md border border-border p-3 sm:grid-cols-2" aria-label="Endpoint">
      <LabelledInput label="Label" placeholder="e.g. Sales orders" value={endpoint.label ?? ''} onChange={set('label')} />
      <LabelledInput
        label="Data URL"
        placeholder="https://api.example.com/v1/orders"
        value={endpoint.dataUrl ?? ''}
        onChange={set('dataUrl')}
      />
      <LabelledSelect label="Method" value={endpoint.method ?? 'POST'} options={METHOD_OPTIONS} onChange={set('method')} />
      <LabelledInput label="Data type" placeholder="orders" value={endpoint.dataType ?? ''} onChange={set('dataType')} />
      <LabelledInput
        label="Response path"
        placeholder="data"
        value={endpoint.responsePath ?? ''}
        onChange={set('responsePath')}
      />
      <div className="flex items-end">
        <Button variant="outline" size="sm" onClick={onRemove}>
          Remove
        </Button>
      </div>
    </fieldset>
  )
}
