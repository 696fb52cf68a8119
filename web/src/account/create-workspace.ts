import { ID } from 'appwrite'
import { appwriteAccount, appwriteDatabases } from '../core/appwrite'
import { setSetting } from '../core/api'
import { DATABASE_ID } from '../core/settings'
import { findMembership, ORGANISATIONS, USER_ORGANISATIONS } from '../core/memberships'
import { organisationDocument, ownerMembershipDocument, workspaceContext } from './workspace-documents'

function storeWorkspaceContext(organisationId: string, companyName: string, description: string): Promise<void> {
  return setSetting('workspace_context', workspaceContext(companyName, description, new Date()), { organisationId })
}

/**
 * Creates the signed-in user's organisation, makes the user its owner and stores the company
 * description as its workspace context. A user who already has a membership only gets the context
 * stored. The writes run one after another, each only once the previous one succeeded; the first
 * failure is raised.
 */
export async function createWorkspace(companyName: string, description: string): Promise<void> {
  const account = await appwriteAccount.get()
  const membership = await findMembership(account.$id)
  if (membership) {
    if (membership.organisation_id) await storeWorkspaceContext(membership.organisation_id, companyName, description)
  } else {
    const organisationId = ID.unique()
    await appwriteDatabases.createDocument({
      databaseId: DATABASE_ID,
      collectionId: ORGANISATIONS,
      documentId: organisationId,
      data: organisationDocument(companyName, account.email, new Date()),
    })
    await appwriteDatabases.createDocument({
      databaseId: DATABASE_ID,
      collectionId: USER_ORGANISATIONS,
      documentId: ID.unique(),
      data: ownerMembershipDocument({ userId: account.$id, email: account.email }, organisationId, companyName, new Date()),
    })
    await storeWorkspaceContext(organisationId, companyName, description)
  }
  try {
    localStorage.setItem('halvex_onboarded', 'true')
  } catch {
    // Informational only; nothing reads it back.
  }
}
