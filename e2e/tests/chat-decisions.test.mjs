import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { openDemoPage } from '../lib/demo-page.mjs'
import { signInPage } from '../lib/sign-in.mjs'

const SECRET = 'hx-client-secret-7f3a9c'
const API_KEY = 'hx-api-key-41d2b8'

let demo
let service
let page
let session

before(async () => {
  demo = await openDemoPage()
  ;({ service, page, session } = demo)
})

after(() => demo?.close())

const composer = () => page.getByRole('textbox', { name: 'Message' })
const decisionCard = () => page.getByRole('group', { name: 'Needs your decision' })
const answers = () => page.locator('article').filter({ has: page.getByText('Halvex', { exact: true }) })

async function ask(text) {
  await composer().fill(text)
  await composer().press('Enter')
}

async function api(path) {
  const reply = await fetch(`${service.url}/api${path}`, { headers: { 'X-Appwrite-JWT': await session.jwt() } })
  assert.equal(reply.status, 200, await reply.clone().text())
  return reply.json()
}

async function newChat(mode) {
  await page.goto(`${service.url}/#/`)
  await page.getByRole('button', { name: 'New Chat' }).click()
  await page.getByRole('button', { name: mode }).click()
}

test('a data-changing request in agent mode waits for a decision; cancelling changes nothing', async () => {
  await newChat('Agent')
  await ask('delete my sales data')
  await decisionCard().getByText('This would change or remove data in your workspace. Should I go ahead?').waitFor()
  await decisionCard().getByRole('button', { name: /Cancel/ }).click()
  await answers().getByText('Cancelled — nothing was saved or changed.').waitFor()
  assert.equal(await decisionCard().count(), 0)
  assert.match(page.url(), /#\/$/, 'no conversation was started')
})

test('an open decision is back after a reload', async () => {
  await newChat('Agent')
  await ask('Please rename the orders table')
  await decisionCard().waitFor()
  await page.reload()
  await decisionCard().getByText('This would change or remove data in your workspace. Should I go ahead?').waitFor()
  await decisionCard().getByRole('button', { name: /Yes, go ahead/ }).click()
  await answers().getByText('nothing was changed', { exact: false }).waitFor()
  assert.equal(await decisionCard().count(), 0)
})

test('the agent asks for a connection in a secure form; the secret stays out of the conversation and the logs', async () => {
  await newChat('Chat')
  await ask('Connect our Sage system for invoices')
  const card = page.getByRole('group', { name: 'Secure integration setup' })
  await card.waitFor()
  assert.equal(await card.getByLabel('Integration name').inputValue(), 'Sage')
  await card.getByLabel('Data endpoint URL').fill('https://sage.example.com/api/invoices')
  await card.getByLabel('Authentication').selectOption('client_credentials')
  await card.getByLabel('Client ID').fill('halvex-client')
  await card.getByLabel('Client secret').fill(SECRET)
  await card.getByLabel('API key (if required)').fill(API_KEY)
  assert.equal(await card.getByLabel('Client secret').getAttribute('type'), 'password')
  await card.getByRole('button', { name: 'Save securely' }).click()

  await answers().getByText('is saved in your workspace settings', { exact: false }).waitFor()
  await page.waitForURL(/#\/c\//)
  assert.equal(await card.count(), 0)

  const account = await (await fetch(`${service.url}/v1/account`, { headers: { 'X-Appwrite-JWT': await session.jwt() } })).json()
  const stored = await api(`/settings?userId=${account.$id}&settingKey=integrations_config&limit=1`)
  const value = stored.documents[0].setting_value
  const list = typeof value === 'string' ? JSON.parse(value) : value
  assert.equal(list[0].name, 'Sage')
  assert.equal(list[0].clientSecret, SECRET)
  assert.equal(list[0].endpoints[0].dataUrl, 'https://sage.example.com/api/invoices')
  const audit = await api('/agent/audit?limit=5')
  assert.ok(audit.data.some((entry) => entry.action === 'integration.config_save' && entry.resource === 'Sage'))

  const conversationId = page.url().split('/c/')[1]
  const exchanges = JSON.stringify(await api(`/ai/chat/messages?conversationId=${conversationId}`))
  const screen = await page.locator('body').innerText()
  for (const secret of [SECRET, API_KEY]) {
    assert.ok(!exchanges.includes(secret), 'the stored conversation holds no secret')
    assert.ok(!screen.includes(secret), 'the page shows no secret')
    assert.ok(!service.log().includes(secret), "the service's request log holds no secret")
  }
})

test('a web visitor passes the human check before the first message', async () => {
  const visitor = await demo.browser.newPage()
  await signInPage(visitor, service.url, service.demo)
  await visitor.goto(`${service.url}/#/`)
  await visitor.getByRole('heading', { name: "Verify you're human" }).waitFor()
  await visitor.getByRole('textbox', { name: 'Message' }).fill('How many orders did we have last month?')
  assert.equal(await visitor.getByRole('button', { name: 'Send' }).isDisabled(), true)
  await visitor.getByRole('checkbox', { name: "I'm not a robot" }).focus()
  await visitor.keyboard.press('Space')
  await visitor.getByRole('heading', { name: "Verify you're human" }).waitFor({ state: 'detached' })
  await visitor.getByRole('button', { name: 'Send' }).click()
  await visitor.locator('article').filter({ has: visitor.getByText('Halvex', { exact: true }) }).first().waitFor()
  await visitor.reload()
  await visitor.getByRole('textbox', { name: 'Message' }).waitFor()
  assert.equal(await visitor.getByRole('heading', { name: "Verify you're human" }).count(), 0, 'the check holds for the browser session')
  await visitor.close()
})
