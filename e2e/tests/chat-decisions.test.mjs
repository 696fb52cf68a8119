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
  await page.getByRole('button', { name: mode, exact: true }).click()
}

function csv(name, text) {
  return { name, mimeType: 'text/csv', buffer: Buffer.from(text) }
}

async function attach(...files) {
  await page.locator('[data-testid="attach-input"]').setInputFiles(files)
  for (const file of files) await page.getByRole('list', { name: 'Attachments' }).getByText(file.name).waitFor()
}

test('an attached CSV without save words asks how to use it; Analytics stages, imports and answers about a field', async () => {
  await newChat('Agent')
  await attach(csv('regional_sales.csv', 'region,amount,order_date\nNorth,120.5,2026-11-02\nSouth,80,2026-11-03\nNorth,42,2026-11-05\n'))
  await ask('What is in this file?')
  await decisionCard().getByText('How should I use this file?').waitFor()
  await decisionCard().getByText('regional_sales.csv — 3 rows, looks like sales transactions', { exact: false }).waitFor()
  await decisionCard().getByRole('button', { name: /^Analytics/ }).click()

  const staged = page.getByRole('region', { name: 'Staged files' })
  await staged.getByText('Add this file to your workspace').waitFor()
  await staged.getByRole('button', { name: 'Import' }).click()
  await answers().getByText('Imported', { exact: false }).first().waitFor()
  const card = page.getByRole('region', { name: 'Dataset regional_sales' })
  await card.waitFor()
  // The message typed with the file is the message of this exchange: it is not asked again.
  assert.equal(await page.locator('article').filter({ hasText: 'What is in this file?' }).count(), 1)
  const before = await answers().count()
  await card.getByTitle('Ask about amount').click()
  await page.locator('article').filter({ hasText: 'In regional_sales, analyse' }).first().waitFor()
  await answers().nth(before).waitFor()
  await page.getByRole('button', { name: 'Stop' }).waitFor({ state: 'detached' })

  // Reopened, the conversation shows the import exchange where it happened and no stale question card.
  await page.waitForURL(/#\/c\//)
  const conversation = new URL(page.url()).hash
  await page.goto(`${service.url}/#/sessions`)
  await page.goto(`${service.url}/${conversation}`)
  await page.locator('article').filter({ hasText: 'In regional_sales, analyse' }).first().waitFor()
  assert.equal(await page.locator('article').filter({ hasText: 'What is in this file?' }).count(), 1)
  await answers().getByText('How should I use this file?').waitFor()
  await answers().getByText('Imported', { exact: false }).first().waitFor()
  await page.getByRole('region', { name: 'Dataset regional_sales' }).waitFor()
  assert.equal(await decisionCard().count(), 0)
  assert.equal(await page.getByText('Did you mean', { exact: false }).count(), 0)
  assert.equal(await page.getByRole('region', { name: 'Staged files' }).count(), 0)
})

test('two attached files of which one cannot be imported: one result and the failure', async () => {
  await newChat('Agent')
  await attach(csv('targets.csv', 'region,target\nNorth,100\nSouth,90\n'), csv('empty.csv', 'region,target\n'))
  await ask('')
  await decisionCard().getByText('How should I use these files?').waitFor()
  await decisionCard().getByRole('button', { name: /^Analytics/ }).click()
  const staged = page.getByRole('region', { name: 'Staged files' })
  await staged.getByText('Add 2 files to your workspace').waitFor()
  await staged.getByRole('button', { name: 'Import' }).click()
  await page.getByRole('region', { name: 'Dataset targets' }).waitFor()
  await answers().getByText('Some files could not be imported:', { exact: false }).waitFor()
  await answers().getByText('empty.csv: The file has no data rows.', { exact: false }).waitFor()
  assert.equal(await page.getByRole('region', { name: 'Dataset empty' }).count(), 0)
})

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
