import { PORTAL_URL } from '../core/settings'

/**
 * The web portal's page at `path`: the portal base URL without its trailing slashes, then the path
 * with exactly one slash before it. No path gives the portal's start page. Portal links always open
 * in a new window without referrer.
 */
export function portalUrl(path = '', base: string = PORTAL_URL): string {
  const root = base.replace(/\/+$/, '')
  const rest = path.replace(/^\/+/, '')
  return rest === '' ? root : `${root}/${rest}`
}

/** Plans and billing page of the web portal. */
export const PORTAL_ACCOUNT_URL = portalUrl('/account')
