import { Query, type Models } from 'appwrite'
import { appwriteDatabases } from './appwrite'
import { DATABASE_ID } from './settings'

/** Collection of memberships: which user belongs to which organisation. */
export const USER_ORGANISATIONS = 'user_organisations'

/** Collection of organisations; a document's id is the organisation id. */
export const ORGANISATIONS = 'organisations'

export interface MembershipDocument extends Models.Document {
  user_id?: string
  organisation_id?: string
}

/**
 * The user's membership: the first `user_organisations` document with that `user_id`, or null when
 * there is none. A failed listing raises; each caller decides what that means.
 */
export async function findMembership(userId: string): Promise<MembershipDocument | null> {
  const { documents } = await appwriteDatabases.listDocuments<MembershipDocument>({
    databaseId: DATABASE_ID,
    collectionId: USER_ORGANISATIONS,
    queries: [Query.equal('user_id', userId), Query.limit(1)],
  })
  return documents[0] ?? null
}
