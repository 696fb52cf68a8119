import { humanVerificationRequired } from '../account/human-verification'

/** Browser-session entry that keeps a passed check for the rest of the session. */
export const HUMAN_VERIFIED_KEY = 'halvex_human_verified'

/** Whether the chat may send from the start: inside the desktop host, or after a check passed in this browser session. */
export function startsVerified(required: boolean = humanVerificationRequired): boolean {
  if (!required) return true
  try {
    return sessionStorage.getItem(HUMAN_VERIFIED_KEY) === '1'
  } catch {
    return false
  }
}

export function rememberVerified(): void {
  try {
    sessionStorage.setItem(HUMAN_VERIFIED_KEY, '1')
  } catch {
    // Without storage the check is asked again after a reload.
  }
}
