import { appwriteAccount } from '../core/appwrite'
import { apiPost, clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { rememberSignedInAccount } from '../shell/signed-in-marker'
import { findMembership } from '../core/memberships'

export type SignInMode = 'sign-in' | 'create'

export interface SignInFields {
  name: string
  email: string
  password: string
  organisation: string
}

export interface RegistrationBody {
  name: string
  email: string
  password: string
  organisationName: string
  captchaToken: string
}

/**
 * Body of the short registration form. Fields go as typed (untrimmed); an empty name falls back to
 * the e-mail address, an empty organisation to "<name>'s Organisation".
 */
export function registrationBody(fields: SignInFields, captchaToken: string): RegistrationBody {
  const name = fields.name || fields.email
  return {
    name,
    email: fields.email,
    password: fields.password,
    organisationName: fields.organisation || `${name}'s Organisation`,
    captchaToken,
  }
}

/** Opens a session and forgets every identity and token cached for a previous user. */
export async function startSession(email: string, password: string): Promise<void> {
  await appwriteAccount.createEmailPasswordSession({ email, password })
  resetIdentityCache()
  clearAuthCache()
}

async function destinationAfterSignIn(userId: string): Promise<'/' | '/onboarding'> {
  try {
    return (await findMembership(userId)) ? '/' : '/onboarding'
  } catch {
    return '/onboarding'
  }
}

/**
 * Signs in (or, in create mode, registers and then signs in) and answers where the user goes next.
 * Failures of the registration, the session or the account read are raised; a failed membership
 * lookup sends the user to onboarding.
 */
export async function submitSignIn(
  mode: SignInMode,
  fields: SignInFields,
  captchaToken: string,
): Promise<'/' | '/onboarding'> {
  if (mode === 'create') await apiPost('/onboarding/register', registrationBody(fields, captchaToken))
  await startSession(fields.email, fields.password)
  const account = await appwriteAccount.get()
  rememberSignedInAccount(account.email)
  // A new account has no organisation yet; the route guard sends it on to onboarding.
  return mode === 'create' ? '/' : destinationAfterSignIn(account.$id)
}
