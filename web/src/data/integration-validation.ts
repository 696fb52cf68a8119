import { endpointsOf } from './integration-config'
import type { IntegrationConfig } from './integration-types'

/** Whether the text is an absolute http or https address with a host. */
export function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text)
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== ''
  } catch {
    return false
  }
}

/**
 * Why the record cannot be saved as it is, or null: a blank name, or a token or data URL that is
 * not an http(s) address (the service could never call it).
 */
export function integrationSaveProblem(record: IntegrationConfig): string | null {
  if (!(record.name ?? '').trim()) return 'Give the integration a name before saving.'
  const tokenUrl = (record.tokenUrl ?? '').trim()
  if (tokenUrl !== '' && !isWebAddress(tokenUrl)) return 'The token URL must be an http or https address, such as https://api.example.com/oauth/token.'
  for (const endpoint of endpointsOf(record)) {
    const dataUrl = (endpoint.dataUrl ?? '').trim()
    if (dataUrl !== '' && !isWebAddress(dataUrl)) {
      const name = (endpoint.label ?? '').trim() || 'an endpoint'
      return `The data URL of ${name} must be an http or https address, such as https://api.example.com/orders.`
    }
  }
  return null
}
