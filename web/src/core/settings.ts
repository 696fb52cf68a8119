/**
 * Service settings of the deployment this UI was built for. The values are baked in at build time
 * from the deployment profile; nothing here changes while the page lives.
 */
const deploy = __DEPLOY_SETTINGS__

/** Base URL of the Halvex REST API; request paths are appended as they are. */
export const API_URL = deploy.API_URL

/** Appwrite server endpoint (its path ends in /v1). */
export const APPWRITE_ENDPOINT = deploy.APPWRITE_ENDPOINT

/** Appwrite project the client works in. */
export const APPWRITE_PROJECT_ID = deploy.APPWRITE_PROJECT_ID

/** The one document database that holds every collection the UI reads and writes. */
export const DATABASE_ID = deploy.DATABASE_ID

/** Base URL of the web portal; its pages open in the system browser. */
export const PORTAL_URL = deploy.PORTAL_URL

/** Site key of the human-verification widget of web deployments. */
export const RECAPTCHA_SITE_KEY = deploy.RECAPTCHA_SITE_KEY

/** Address of the human-verification script (explicit-render interface) of web deployments. */
export const RECAPTCHA_SCRIPT_URL = deploy.RECAPTCHA_SCRIPT_URL

/** An answer that took longer than this raises "Answer ready" when the window is not focused. */
export const ANSWER_READY_NOTICE_MS = deploy.ANSWER_READY_NOTICE_SECONDS * 1000

/** ISO time at which this UI was built. */
export const BUILD_TIME = __BUILD_TIME__
