import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { openDemoPage } from '../lib/demo-page.mjs'
import { profileValue } from '../lib/paths.mjs'

const QUESTION = 'How many orders did we have last month?'
const CONVERSATION_URL = /#\/c\/[0-9a-f]{20}$/
const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December']

let demo
let service
let page
let session
let conversationUrl

before(async () => {
  demo = await openDemoPage()
  ;({ service, page, session } = demo)
})

after(() => demo?.close())

const databaseId = profileValue('DATABASE_ID')

async function v1(path) {
  const reply = await fetch(`${service.url}/v1${path}`, { headers: { 'X-Appwrite-JWT': await session.jwt() } })
  assert.equal(reply.status, 200, await reply.clone().text())
  return reply.json()
}

function query(method, attribute, values) {
  return `queries[]=${encodeURIComponent(JSON.stringify({ method, attribute, values }))}`
}

/** Last month's orders counted here, from the stored records, and the month's name as the answer states it. */
async function ordersLastMonth() {
  const account = await v1('/account')
  const memberships = await v1(`/databases/${databaseId}/collections/user_organisations/documents?${query('equal', 'user_id', [account.$id])}`)
  const organisationId = memberships.documents[0].organisation_id
  const records = await v1(
    `/databases/${databaseId}/collections/integration_data/documents?${query('equal', 'organisation_id', [organisationId])}&${query('limit', undefined, [5000])}`,
  )
  const now = new Date()
  const start = Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1)
  const end = Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 1)
  const count = records.documents
    .map((document) => JSON.parse(document.raw_data))
    .filter((row) => row.order_date && Date.parse(row.order_date) >= start && Date.parse(row.order_date) < end).length
  const month = new Date(start)
  return { count, label: `${MONTHS[month.getUTCMonth()]} ${month.getUTCFullYear()}` }
}

const composer = () => page.getByRole('textbox', { name: 'Message' })
const progress = () => page.getByRole('region', { name: 'Agent progress' })
const answers = () => page.locator('article').filter({ has: page.getByText('Halvex', { exact: true }) })
const questions = () => page.locator('article').filter({ has: page.getByText('You', { exact: true }) })

async function ask(text) {
  await composer().fill(text)
  await composer().press('Enter')
}

test('a question on "/" in agent mode shows the plan and progress, streams the right figure and moves to /c/<id>', async () => {
  const expected = await ordersLastMonth()
  assert.ok(expected.count > 0)
  await page.goto(`${service.url}/#/`)
  await page.getByRole('button', { name: 'Agent' }).click()
  const historyLength = await page.evaluate(() => history.length)

  await ask(QUESTION)
  await progress().getByText('6 capabilities available · up to 6 steps').waitFor()
  // The first step is seen running, then done while the next one runs.
  await progress().getByText('Working: query_records', { exact: false }).waitFor()
  await progress().getByRole('listitem').filter({ hasText: /✓\s*query_records/ }).waitFor()
  await page.waitForURL(CONVERSATION_URL)
  await answers().getByText(`${expected.count} orders`, { exact: true }).waitFor()
  await answers().getByText(`${expected.label} (by order date), in sales_orders: ${expected.count} of`, { exact: false }).first().waitFor()
  await page.getByRole('list', { name: 'Sources' }).getByText('sales_orders').waitFor()
  await answers().getByText('How this was computed', { exact: true }).click()
  await answers().getByText(`${expected.label} (by order date)`, { exact: true }).waitFor()
  assert.equal(await page.evaluate(() => history.length), historyLength, 'the move to /c/<id> replaces the entry of "/"')
  conversationUrl = page.url()
})

test('Regenerate replaces only the last answer', async () => {
  await page.getByRole('button', { name: 'Regenerate' }).click()
  await page.getByRole('button', { name: 'Stop' }).waitFor()
  await page.getByRole('button', { name: 'Regenerate' }).waitFor()
  assert.equal(await questions().count(), 1)
  assert.equal(await answers().count(), 1)
  assert.equal(page.url(), conversationUrl)
})

test('Stop before any text leaves "Stopped." as an error, kept in its own conversation', async () => {
  await page.getByRole('button', { name: 'New Chat' }).click()
  await page.waitForURL(/#\/$/)
  await ask('What was the total amount last month?')
  await progress().getByText('capabilities available', { exact: false }).waitFor()
  await page.getByRole('button', { name: 'Stop' }).click()
  await answers().getByText('Stopped.', { exact: true }).waitFor()
  await answers().getByText('Stopped', { exact: true }).waitFor()
  assert.match(page.url(), CONVERSATION_URL, 'the stopped question has its conversation')
  assert.notEqual(page.url(), conversationUrl)
})

test('History lists the conversation; it reopens with the stored exchange, is renamed and deleted', async () => {
  await page.goto(`${service.url}/#/sessions`)
  const entry = page.getByRole('listitem').filter({ hasText: QUESTION })
  await entry.getByText('Agent', { exact: true }).waitFor()
  await page.getByRole('listitem').filter({ hasText: 'What was the total amount' }).waitFor()

  await entry.click()
  await page.waitForURL(conversationUrl)
  const expected = await ordersLastMonth()
  await questions().getByText(QUESTION).first().waitFor()
  await answers().getByText(`${expected.count} orders`, { exact: true }).first().waitFor()

  await page.goto(`${service.url}/#/sessions`)
  await entry.getByRole('button', { name: 'Rename' }).click()
  await page.getByRole('textbox', { name: 'Conversation name' }).fill('Orders last month')
  await page.getByRole('textbox', { name: 'Conversation name' }).press('Enter')
  const renamed = page.getByRole('listitem').filter({ hasText: 'Orders last month' })
  await renamed.waitFor()
  await page.reload()
  await renamed.waitFor()

  page.once('dialog', (dialog) => dialog.accept())
  await renamed.getByRole('button', { name: 'Delete' }).click()
  await renamed.waitFor({ state: 'detached' })
  await page.reload()
  await page.getByRole('listitem').filter({ hasText: 'What was the total amount' }).waitFor()
  assert.equal(await renamed.count(), 0)
})
