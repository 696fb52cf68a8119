import { describe, expect, it } from 'vitest'
import { buildSetupRecord, initialSetupForm, setupFormProblem } from './integration-setup'

describe('secure setup card', () => {
  it.each([
    [{ name: '', dataUrl: 'https://erp.example.test/orders' }, 'Enter a name for this integration.'],
    [{ name: 'ERP', dataUrl: ' ' }, 'Enter the endpoint URL to connect.'],
    [{ name: 'ERP', dataUrl: 'orders please' }, 'Enter the endpoint URL as an http or https address, such as https://api.example.com/orders.'],
    [{ name: 'ERP', dataUrl: 'javascript:alert(1)' }, 'Enter the endpoint URL as an http or https address, such as https://api.example.com/orders.'],
    [{ name: 'ERP', dataUrl: 'https://erp.example.test/orders', tokenUrl: 'token please' }, 'Enter the token URL as an http or https address, or leave it empty.'],
    [{ name: 'ERP', dataUrl: 'https://erp.example.test/orders' }, null],
  ])('%j → %s', (fields, problem) => {
    expect(setupFormProblem({ ...initialSetupForm({}), ...fields })).toBe(problem)
  })

  it('writes the endpoint headers as an empty list', () => {
    const record = buildSetupRecord({ ...initialSetupForm({ name: 'ERP', dataUrl: 'https://erp.example.test/orders' }) }, 'id-1')
    expect(record.endpoints).toEqual([expect.objectContaining({ id: 'endpoint_id-1', headers: [] })])
  })
})
