import { appwriteAccount } from './appwrite'

/** A JWT header set is reused for 5 minutes after it was built. */
const JWT_LIFETIME_MS = 300_000

let cached: { headers: Record<string, string>; builtAt: number } | null = null

/**
 * The header set that authenticates a REST call: "X-Appwrite-JWT" with a JWT of the current Appwrite
 * session, or no header when none can be created (signed out, Appwrite unreachable).
 */
export async function getAuthHeader(forceRefresh = false): Promise<Record<string, string>> {
  if (!forceRefresh && cached && Date.now() - cached.builtAt < JWT_LIFETIME_MS) return { ...cached.headers }
  try {
    const { jwt } = await appwriteAccount.createJWT()
    cached = { headers: { 'X-Appwrite-JWT': jwt }, builtAt: Date.now() }
    return { ...cached.headers }
  } catch {
    return {}
  }
}

/** Forgets the cached JWT, so the next call carries one of the current session. */
export function clearAuthCache(): void {
  cached = null
}
