import { appwriteAccount } from './appwrite'
import { findMembership } from './memberships'

/** Who is signed in and to which organisation they belong, as cached. */
export interface Identity {
  /** Appwrite user id; empty text when nobody is signed in. */
  userId: string
  /** Absent when the user has no organisation or the lookup failed. */
  organisationId?: string
  /** Time of the lookup, in milliseconds since the epoch. */
  at: number
}

/** The identity with the e-mail address, read fresh from Appwrite. */
export interface AccountIdentity {
  userId: string
  email: string
  /** Empty text when the user has no organisation or the lookup failed. */
  organisationId: string
}

/** An identity is reused for 10 minutes after its lookup. */
const IDENTITY_LIFETIME_MS = 600_000

let cached: Identity | null = null

/** The organisation of the user's first membership the server lists; nothing on any failure. */
async function lookupOrganisation(userId: string): Promise<string | undefined> {
  try {
    const organisationId: unknown = (await findMembership(userId))?.organisation_id
    return typeof organisationId === 'string' && organisationId !== '' ? organisationId : undefined
  } catch {
    return undefined
  }
}

async function currentAccount(): Promise<{ $id: string; email: string } | null> {
  try {
    return await appwriteAccount.get()
  } catch {
    return null
  }
}

/** The signed-in user and organisation, cached for 10 minutes; a signed-out answer is not cached. */
export async function getIdentity(): Promise<Identity> {
  if (cached && Date.now() - cached.at < IDENTITY_LIFETIME_MS) return cached
  const account = await currentAccount()
  if (!account) return { userId: '', at: Date.now() }
  const organisationId = await lookupOrganisation(account.$id)
  cached = { userId: account.$id, ...(organisationId ? { organisationId } : {}), at: Date.now() }
  return cached
}

export async function getCurrentUserId(): Promise<string> {
  return (await getIdentity()).userId
}

/** The organisation of the signed-in user (cached), or of another user (looked up each time). */
export async function getOrganisationId(userId?: string): Promise<string | undefined> {
  const identity = await getIdentity()
  if (!userId || userId === identity.userId) return identity.organisationId
  return lookupOrganisation(userId)
}

/** Empties the identity cache; called when the signed-in user changes. */
export function resetIdentityCache(): void {
  cached = null
}

/** The signed-in user with e-mail address and organisation, never cached; nothing when signed out. */
export async function getAccountIdentity(): Promise<AccountIdentity | null> {
  const account = await currentAccount()
  if (!account) return null
  return { userId: account.$id, email: account.email, organisationId: (await lookupOrganisation(account.$id)) ?? '' }
}
