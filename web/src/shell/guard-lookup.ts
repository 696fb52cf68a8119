import { appwriteAccount } from '../core/appwrite'
import { findMembership } from '../core/memberships'
import type { GuardState } from './guard-state'

/**
 * Asks Appwrite who the visitor is: no account is a guest, an account without a membership (or whose
 * membership lookup fails) has no organisation yet.
 */
export async function lookupGuardState(): Promise<Exclude<GuardState, 'loading'>> {
  let userId: string
  try {
    userId = (await appwriteAccount.get()).$id
  } catch {
    return 'guest'
  }
  try {
    return (await findMembership(userId)) ? 'authed' : 'no-org'
  } catch {
    return 'no-org'
  }
}
