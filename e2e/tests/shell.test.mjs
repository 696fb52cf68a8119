import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser } from '../lib/browser.mjs'
import { startService } from '../lib/service.mjs'

let service
let browser

before(async () => {
  service = await startService()
  browser = await launchBrowser()
})

after(async () => {
  await browser?.close()
  await service?.stop()
})

test('the service serves the web deployment and a guest lands on the sign-in page', async () => {
  const page = await browser.newPage()
  await page.goto(`${service.url}/#/settings`)
  await page.waitForURL(/#\/auth$/)
  await page.getByRole('heading', { name: 'Sign in' }).waitFor()
  await page.close()
})

test('an unknown route is replaced by the start route', async () => {
  const page = await browser.newPage()
  await page.goto(`${service.url}/#/no-such-page`)
  // "/" is guarded, so a guest ends on the sign-in page either way; the unknown path must not stay.
  await page.waitForURL(/#\/auth$/)
  assert.ok(!page.url().includes('no-such-page'))
  await page.close()
})
