import { afterEach, beforeEach, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { fakeServices, SIGNED_IN_USER } from '../test/fake-services'

export type SignedInServices = ReturnType<typeof fakeServices>

/** Organisation of the signed-in test user. */
export const TEST_ORGANISATION = 'org-1'

/**
 * Gives each test of the file fresh fake servers with a signed-in member of TEST_ORGANISATION, and
 * clears every cache and storage entry afterwards. Returns the accessor of the current servers.
 */
export function setUpSignedInServices(): () => SignedInServices {
  let services: SignedInServices
  beforeEach(() => {
    services = fakeServices(SIGNED_IN_USER)
    services.appwrite.state.memberships[SIGNED_IN_USER.$id] = TEST_ORGANISATION
  })
  afterEach(() => {
    resetIdentityCache()
    clearAuthCache()
    localStorage.clear()
    window.location.hash = ''
    vi.useRealTimers()
    vi.unstubAllGlobals()
  })
  return () => services
}
