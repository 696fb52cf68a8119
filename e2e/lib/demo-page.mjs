import { launchBrowser } from './browser.mjs'
import { startService } from './service.mjs'
import { signInPage } from './sign-in.mjs'

/**
 * A real halvex-service with the demo workspace, and a Chromium page signed in as its user.
 * `close()` stops both; it is safe after a partial start.
 */
export async function openDemoPage() {
  const opened = { service: undefined, browser: undefined, page: undefined, session: undefined }
  opened.close = async () => {
    await opened.browser?.close()
    await opened.service?.stop()
  }
  try {
    opened.service = await startService({ seedDemo: true })
    opened.browser = await launchBrowser()
    opened.page = await opened.browser.newPage()
    opened.session = await signInPage(opened.page, opened.service.url, opened.service.demo)
    return opened
  } catch (failure) {
    await opened.close()
    throw failure
  }
}
