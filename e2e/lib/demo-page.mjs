import { after, before } from 'node:test'
import { launchBrowser } from './browser.mjs'
import { startService } from './service.mjs'
import { signInPage } from './sign-in.mjs'

/**
 * A real halvex-service with a fresh data folder and a Chromium browser. With `demo`, the service
 * holds the demo workspace and `page` is a page signed in as its user. `close()` stops everything; it
 * is safe after a partial start.
 */
async function openRun({ demo }) {
  const opened = { service: undefined, browser: undefined, page: undefined, session: undefined }
  opened.close = async () => {
    await opened.browser?.close()
    await opened.service?.stop()
  }
  try {
    opened.service = await startService({ seedDemo: demo })
    opened.browser = await launchBrowser()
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

/** The demo workspace's service and a page signed in as its user. */
export function openDemoPage() {
  return openRun({ demo: true })
}

/**
 * Opens a run before the file's tests and closes it after them; the returned object is filled in
 * once the run is open (`service`, `browser`, and with `demo` also `page` and `session`).
 */
export function useRun({ demo = false } = {}) {
  const run = {}
  before(async () => Object.assign(run, await openRun({ demo })))
  after(() => run.close?.())
  return run
}
