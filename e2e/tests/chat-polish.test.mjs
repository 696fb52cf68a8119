import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { openDemoPage } from '../lib/demo-page.mjs'

// An answer long enough to be caught while it streams: one line per month of the demo year.
const LONG_QUESTION = 'Show the monthly trend of orders'
const CONVERSATION_URL = /#\/c\/[0-9a-f]{20}$/

let demo
let service
let page

before(async () => {
  demo = await openDemoPage()
  ;({ service, page } = demo)
})

after(() => demo?.close())

const composer = () => page.getByRole('textbox', { name: 'Message' })
const answers = () => page.locator('article').filter({ has: page.getByText('Halvex', { exact: true }) })
const questions = () => page.locator('article').filter({ has: page.getByText('You', { exact: true }) })

/** Asks on a new chat and waits until some of the answer text has arrived. */
async function askAndWaitForText(question) {
  await page.goto(`${service.url}/#/`)
  await composer().fill(question)
  await composer().press('Enter')
  await page.waitForURL(CONVERSATION_URL)
  await page.getByRole('button', { name: 'Stop' }).waitFor()
  await answers().last().locator('p, li, td').first().waitFor()
  return page.url()
}

test('a stopped answer keeps the question and its partial text, also after a reload', async () => {
  const url = await askAndWaitForText(LONG_QUESTION)
  await composer().press('Escape')
  await answers().last().getByText('Stopped', { exact: true }).waitFor()
  const partial = (await answers().last().locator('p, li, td').first().textContent()).trim()
  assert.ok(partial.length > 0)

  await page.reload()
  await page.waitForURL(url)
  await questions().getByText(LONG_QUESTION).waitFor()
  await answers().last().getByText('Stopped', { exact: true }).waitFor()
  await answers().last().getByText(partial, { exact: false }).first().waitFor()
  await page.getByRole('button', { name: 'Regenerate' }).waitFor()
})

test('a reload mid-answer shows the question and what had arrived as "Interrupted"; Regenerate then replaces it', async () => {
  const url = await askAndWaitForText(LONG_QUESTION)
  const partial = (await answers().last().locator('p, li, td').first().textContent()).trim()
  await page.reload()
  await page.waitForURL(url)
  await questions().getByText(LONG_QUESTION).waitFor()
  await answers().last().getByText('Interrupted', { exact: true }).waitFor()
  await answers().last().getByText(partial, { exact: false }).first().waitFor()

  await page.getByRole('button', { name: 'Regenerate' }).click()
  await page.getByRole('button', { name: 'Stop' }).waitFor()
  await page.getByRole('button', { name: 'Regenerate' }).waitFor()
  await page.reload()
  await questions().first().waitFor()
  await page.getByRole('button', { name: 'Regenerate' }).waitFor()
  assert.equal(await questions().count(), 1, 'one exchange after regenerating')
  assert.equal(await answers().count(), 1)
  assert.equal(await page.getByText('Interrupted', { exact: true }).count(), 0)
})

test('Ctrl+K jumps to a conversation by part of its title', async () => {
  await page.goto(`${service.url}/#/sessions`)
  await page.getByRole('heading', { name: 'History' }).waitFor()
  await page.keyboard.press('Control+k')
  const palette = page.getByRole('dialog', { name: 'Go to' })
  await palette.getByRole('combobox').fill('monthly tre')
  await palette.getByRole('option', { name: /Show the monthly trend of orders/ }).first().waitFor()
  await page.keyboard.press('Enter')
  await page.waitForURL(CONVERSATION_URL)
  await questions().getByText(LONG_QUESTION).waitFor()
  assert.equal(await palette.count(), 0)
})

test('History search finds a conversation by a word of its answer; Tab reaches its row and Enter opens it', async () => {
  await page.goto(`${service.url}/#/`)
  await composer().fill('What is our plan and billing status?')
  await composer().press('Enter')
  await page.waitForURL(CONVERSATION_URL)
  await page.getByRole('button', { name: 'Regenerate' }).waitFor()
  const url = page.url()
  const answer = await answers().last().locator('p, li').first().textContent()
  const word = answer.match(/tokens/i)?.[0]
  assert.ok(word, `the answer names its tokens: ${answer}`)

  await page.goto(`${service.url}/#/sessions`)
  await page.getByRole('searchbox', { name: 'Search conversations' }).fill(word)
  const rows = page.getByRole('listitem')
  await rows.filter({ hasText: 'plan and billing' }).waitFor()
  await page.waitForFunction(() => document.querySelectorAll('li a[href*="/c/"]').length === 1)
  assert.equal(await rows.filter({ hasText: LONG_QUESTION }).count(), 0, 'conversations without the word are not listed')

  await page.getByRole('searchbox', { name: 'Search conversations' }).focus()
  await page.keyboard.press('Tab')
  const focused = await page.evaluate(() => document.activeElement?.textContent ?? '')
  assert.match(focused, /plan and billing/)
  await page.keyboard.press('Enter')
  await page.waitForURL(url)
  await questions().getByText('What is our plan and billing status?').waitFor()
})
