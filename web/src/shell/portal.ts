import { PORTAL_URL } from '../core/settings'

/** Plans and billing page of the web portal; it always opens in a new window without referrer. */
export const PORTAL_ACCOUNT_URL = `${PORTAL_URL.replace(/\/+$/, '')}/account`
