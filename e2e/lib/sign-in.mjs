import { profileValue } from './paths.mjs'

const projectId = profileValue('APPWRITE_PROJECT_ID')

/**
 * Signs in through the account API as the web client does and hands the session to the page: the
 * fallback-cookie value goes into the page's localStorage key "cookieFallback" before the app loads,
 * where the Appwrite client picks it up. Returns `jwt()`, which mints a JWT for direct REST calls.
 */
export async function signInPage(page, serviceUrl, { email, password }) {
  const session = await fetch(`${serviceUrl}/v1/account/sessions/email`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Appwrite-Project': projectId },
    body: JSON.stringify({ email, password }),
  })
  if (session.status !== 201) throw new Error(`sign-in failed (${session.status}): ${await session.text()}`)
  const fallback = session.headers.get('x-fallback-cookies')
  if (!fallback) throw new Error('the sign-in answered without a fallback cookie')
  await page.addInitScript((value) => {
    if (!window.localStorage.getItem('cookieFallback')) window.localStorage.setItem('cookieFallback', value)
  }, fallback)

  return {
    async jwt() {
      const reply = await fetch(`${serviceUrl}/v1/account/jwts`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Appwrite-Project': projectId, 'X-Fallback-Cookies': fallback },
        body: '{}',
      })
      const body = await reply.json()
      if (!body.jwt) throw new Error(`no JWT (${reply.status})`)
      return body.jwt
    },
  }
}
