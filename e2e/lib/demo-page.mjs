import { after, before } from 'node:test'
import { launchBrowser } from './browser.mjs'
import { startService } from './service.mjs'
import { signInPage } from './sign-in.mjs'

/**
 * A real halvex-service with a fresh data folder and a Chromium browser. With `demo`, the service
 * holds the demo workspace and `page` is a page signed in as its user. `close()` stops everything; it
 * is safe after a partial start.
 */
async function openRun({ demo, openSignUps = false, serviceEnv, browserArgs = [] }) {
  const opened = { service: undefined, browser: undefined, page: undefined, session: undefined }
  opened.close = async () => {
    await opened.browser?.close()
    await opened.service?.stop()
  }
  try {
    opened.service = await startService({ seedDemo: demo, openSignUps, env: serviceEnv ? await serviceEnv() : {} })
    opened.browser = await launchBrowser(browserArgs)
    if (demo) {
      opened.page = await opened.browser.newPage()
      opened.session = await signInPage(opened.page, opened.service.url, opened.service.demo)
      // The demo user passed the chat's human check earlier in this browser session.
      await opened.page.addInitScript(() => sessionStorage.setItem('halvex_human_verified', '1'))
    }
    return opened
  } catch (failure) {
    await opened.close()
    throw failure
  }
}

/** The demo workspace's service and a page signed in as its user; `browserArgs` go to Chromium. */
export function openDemoPage({ browserArgs = [] } = {}) {
  return openRun({ demo: true, browserArgs })
}

/**
 * Opens a run before the file's tests and closes it after them; the returned object is filled in
 * once the run is open (`service`, `browser`, and with `demo` also `page` and `session`). With
 * `openSignUps`, tests may create plain accounts through the account API. `serviceEnv`, when given,
 * is called first and its environment settings go to the service.
 */
export function useRun({ demo = false, openSignUps = false, serviceEnv } = {}) {
  const run = {}
  before(async () => Object.assign(run, await openRun({ demo, openSignUps, serviceEnv })))
  after(() => run.close?.())
  return run
}
