import { test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'

const run = useRun({ demo: true })

test('a report asked for in chat shows its panel with a CSV download, then is viewed, downloaded and deleted on Reports', async () => {
  const { page } = run
  await page.goto(`${run.service.url}/#/`)
  const composer = page.getByRole('textbox', { name: 'Message' })
  await composer.fill('Create a report from my latest sales data')
  await composer.press('Enter')

  const panel = page.getByRole('region', { name: 'Structured result' })
  await panel.waitFor()
  const title = (await panel.getByRole('heading', { level: 3 }).textContent()).trim()
  assert.match(title, /^Report: /)
  await page.getByText(`I created the report ${title} and saved it to Reports.`).waitFor()
  const table = panel.getByRole('region').filter({ has: page.getByRole('table') }).first()
  const csv = page.waitForEvent('download')
  await table.getByRole('button', { name: 'Download CSV' }).click()
  assert.match((await csv).suggestedFilename(), /^[a-z0-9-]+\.csv$/)

  await page.goto(`${run.service.url}/#/reports`)
  const card = page.getByRole('article', { name: title })
  await card.waitFor()
  await card.getByRole('button', { name: 'View report' }).click()
  const viewer = page.getByRole('dialog', { name: title })
  await viewer.getByRole('heading', { name: title, level: 1 }).waitFor()
  await viewer.getByRole('heading', { name: 'Key insights' }).waitFor()
  const markdown = page.waitForEvent('download')
  await viewer.getByRole('button', { name: 'Markdown' }).click()
  const expectedName = `${title.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '')}.md`
  assert.equal((await markdown).suggestedFilename(), expectedName)
  await viewer.getByRole('button', { name: 'Close' }).click()
  await viewer.waitFor({ state: 'detached' })

  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), `Delete “${title}”? This cannot be undone.`)
    void dialog.accept()
  })
  await card.getByRole('button', { name: 'Delete report' }).click()
  await page.getByText('No saved reports yet').waitFor()
  const listed = await fetch(`${run.service.url}/api/reports`, { headers: { 'X-Appwrite-JWT': await run.session.jwt() } })
  assert.deepEqual((await listed.json()).documents, [])
})
