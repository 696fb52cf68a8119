/** Service settings of the deployment profile the UI was built for. */
declare const __DEPLOY_SETTINGS__: {
  API_URL: string
  APPWRITE_ENDPOINT: string
  APPWRITE_PROJECT_ID: string
  DATABASE_ID: string
  PORTAL_URL: string
  RECAPTCHA_SITE_KEY: string
  RECAPTCHA_SCRIPT_URL: string
  ANSWER_READY_NOTICE_SECONDS: number
}

/** ISO time at which the UI was built. */
declare const __BUILD_TIME__: string
