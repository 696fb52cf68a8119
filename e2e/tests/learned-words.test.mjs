import { test } from 'node:test'
import { useRun } from '../lib/demo-page.mjs'

const run = useRun({ demo: true })

const composer = () => run.page.getByRole('textbox', { name: 'Message' })
const answers = () => run.page.locator('article').filter({ has: run.page.getByText('Halvex', { exact: true }) })
const LEARNED_NOTE = '“nrth” read as North (region) (learned from an earlier choice).'

async function ask(text) {
  await composer().fill(text)
  await composer().press('Enter')
}

test('a picked choice teaches the analyst a word, the next question says so, and Settings removes it', async () => {
  const { page, service } = run
  await page.goto(`${service.url}/#/`)
  await ask('How many orders from Nrth?')
  const pick = page.getByRole('button', { name: 'How many orders from North', exact: true })
  await pick.waitFor()
  await pick.click()
  await answers().getByText('Orders with region North', { exact: false }).first().waitFor()

  await ask('How many orders from nrth?')
  await answers().getByText(LEARNED_NOTE, { exact: false }).waitFor()

  await page.goto(`${service.url}/#/settings`)
  const learned = page.getByRole('list', { name: 'Learned words' })
  await learned.getByRole('listitem').filter({ hasText: '“nrth” means North (region) in sales_orders' }).waitFor()
  await page.getByRole('button', { name: 'Remove “nrth” in sales_orders' }).click()
  await page.getByText('The analyst no longer reads “nrth” as North (region).', { exact: true }).waitFor()
  await page.getByText(/^No learned words yet/).waitFor()

  // Forgotten: the same question is asked back again.
  await page.goto(`${service.url}/#/`)
  await ask('How many orders from nrth?')
  await page.getByRole('button', { name: 'How many orders from North', exact: true }).waitFor()
})
