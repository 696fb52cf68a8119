import { test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'

const run = useRun()

test('the service serves the web deployment and a guest lands on the sign-in page', async () => {
  const page = await run.browser.newPage()
  await page.goto(`${run.service.url}/#/settings`)
  await page.waitForURL(/#\/auth$/)
  await page.getByRole('heading', { name: 'Sign in' }).waitFor()
  await page.close()
})

test('an unknown route is replaced by the start route', async () => {
  const page = await run.browser.newPage()
  await page.goto(`${run.service.url}/#/no-such-page`)
  // "/" is guarded, so a guest ends on the sign-in page either way; the unknown path must not stay.
  await page.waitForURL(/#\/auth$/)
  assert.ok(!page.url().includes('no-such-page'))
  await page.close()
})
