import { appwriteAccount } from '../core/appwrite'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { forgetSignedInAccount } from './signed-in-marker'

/**
 * Ends the Appwrite session and forgets everything cached about the user, so the next account starts
 * clean. A session that cannot be deleted (server unreachable) does not keep the user signed in here.
 */
export async function signOut(): Promise<void> {
  try {
    await appwriteAccount.deleteSession({ sessionId: 'current' })
  } catch {
    // Local state is cleared all the same.
  }
  resetIdentityCache()
  clearAuthCache()
  forgetSignedInAccount()
}
