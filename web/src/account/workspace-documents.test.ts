import { describe, expect, it } from 'vitest'
import { organisationDocument, ownerMembershipDocument, workspaceContext } from './workspace-documents'

const now = new Date('2025-03-04T05:06:07.089Z')

describe('workspace documents', () => {
  it('trims the company name and description and stamps the time in ISO 8601 UTC', () => {
    expect(organisationDocument('  Acme Corp ', 'ada@example.test', now)).toEqual({
      name: 'Acme Corp',
      email: 'ada@example.test',
      plan: 'free',
      status: 'active',
      created_at: '2025-03-04T05:06:07.089Z',
    })
    expect(ownerMembershipDocument({ userId: 'user-1', email: 'ada@example.test' }, 'org-9', ' Acme Corp', now)).toEqual({
      user_id: 'user-1',
      organisation_id: 'org-9',
      email: 'ada@example.test',
      organisation_name: 'Acme Corp',
      role: 'owner',
      subscription: 'free',
      account_status: 'active',
      created_at: '2025-03-04T05:06:07.089Z',
    })
    expect(workspaceContext(' Acme Corp ', '\n We make widgets. ', now)).toEqual({
      companyName: 'Acme Corp',
      description: 'We make widgets.',
      updatedAt: '2025-03-04T05:06:07.089Z',
    })
  })

  it('stores a name of spaces as an empty text', () => {
    expect(organisationDocument('   ', 'ada@example.test', now).name).toBe('')
  })
})
