import { clearAuthCache } from '../../core/api'
import { resetIdentityCache } from '../../core/identity'

/** Starts a test with no stored markers, no cached identity and no cached JWT. */
export function resetClientState(): void {
  localStorage.clear()
  resetIdentityCache()
  clearAuthCache()
}
