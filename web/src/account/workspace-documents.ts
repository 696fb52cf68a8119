/** The `organisations` document of a new organisation. */
export function organisationDocument(companyName: string, email: string, now: Date) {
  return { name: companyName.trim(), email, plan: 'free', status: 'active', created_at: now.toISOString() }
}

/** The `user_organisations` document that makes the user the organisation's owner. */
export function ownerMembershipDocument(
  member: { userId: string; email: string },
  organisationId: string,
  companyName: string,
  now: Date,
) {
  return {
    user_id: member.userId,
    organisation_id: organisationId,
    email: member.email,
    organisation_name: companyName.trim(),
    role: 'owner',
    subscription: 'free',
    account_status: 'active',
    created_at: now.toISOString(),
  }
}

/** The organisation's "workspace_context" setting: what the company is and does. */
export function workspaceContext(companyName: string, description: string, now: Date) {
  return { companyName: companyName.trim(), description: description.trim(), updatedAt: now.toISOString() }
}
