const TOKEN_KEY = 'halvex_token'
const USER_KEY = 'halvex_user'

/*
 * Marker entries in local storage for a signed-in account. Nothing in the UI reads them back (the
 * Appwrite session alone decides who is signed in), so a storage that refuses writes is ignored.
 */

export function rememberSignedInAccount(email: string): void {
  try {
    localStorage.setItem(TOKEN_KEY, 'appwrite-session')
    localStorage.setItem(USER_KEY, email)
  } catch {
    // Storage unavailable: the markers are informational only.
  }
}

/** Drops the session marker when the account check finds no session. */
export function forgetSessionMarker(): void {
  removeEntries(TOKEN_KEY)
}

/** Drops both markers at sign-out. */
export function forgetSignedInAccount(): void {
  removeEntries(TOKEN_KEY, USER_KEY)
}

function removeEntries(...keys: string[]): void {
  try {
    keys.forEach((key) => localStorage.removeItem(key))
  } catch {
    // Storage unavailable: nothing to remove.
  }
}
