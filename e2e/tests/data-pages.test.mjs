import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'
import { knowledgeCall } from '../lib/knowledge-api.mjs'
import { startOrdersEndpoint } from '../lib/orders-endpoint.mjs'

const run = useRun({ demo: true })
const CLIENT_SECRET = 'e2e-client-secret-value'
let endpoint
before(async () => {
  endpoint = await startOrdersEndpoint({ clientId: 'halvex-e2e', clientSecret: CLIENT_SECRET })
  endpoint.orders = [
    { id: 'W-1', customer: 'Nordwind', amount: 120 },
    { id: 'W-2', customer: 'Seaside', amount: 80 },
    { id: 'W-3', customer: 'Nordwind', amount: 45 },
  ]
})
after(() => endpoint?.close())

function integrationCard(page, name) {
  return page.getByRole('article', { name })
}

/** Fills the editor of a new integration with the loopback orders system and saves it. */
async function createIntegration(page, name) {
  await page.getByRole('button', { name: 'New integration' }).click()
  await page.getByLabel('Name', { exact: true }).fill(name)
  await page.getByLabel('Token URL', { exact: true }).fill(`${endpoint.url}/oauth/token`)
  await page.getByLabel('Client ID', { exact: true }).fill('halvex-e2e')
  await page.getByLabel('Client secret', { exact: true }).fill(CLIENT_SECRET)
  await page.getByLabel('Label', { exact: true }).fill('Web orders')
  await page.getByLabel('Data URL', { exact: true }).fill(`${endpoint.url}/orders`)
  await page.getByLabel('Method', { exact: true }).selectOption('GET')
  await page.getByLabel('Data type', { exact: true }).fill('orders')
  await page.getByRole('button', { name: 'Save', exact: true }).click()
  await integrationCard(page, name).waitFor()
}

test("the Knowledge page opens on the account's own knowledge base, empty at first", async () => {
  // Every account gets its knowledge dataset, so the page never falls back to the portal link here.
  const page = run.page
  await page.goto(`${run.service.url}/#/knowledge`)
  await page.getByText('No documents in this knowledge base yet.').waitFor()
  assert.equal(await page.getByText('No knowledge base configured yet.').count(), 0)
})

test('an integration is created, tested and fetched, its records are counted and answered from, synced to knowledge, disabled and deleted', async () => {
  const page = run.page
  await page.goto(`${run.service.url}/#/integrations`)
  // The demo workspace's imported file is listed as an integration without endpoints.
  const imported = integrationCard(page, 'sales_orders')
  await imported.getByText(/^csv · No endpoints · last synced /).waitFor()
  assert.equal(await imported.getByRole('button', { name: 'Fetch' }).isDisabled(), true)
  await createIntegration(page, 'Web shop')
  const card = integrationCard(page, 'Web shop')
  await card.getByText('custom · 1 endpoint · last synced never').waitFor()

  await card.getByRole('button', { name: 'Test' }).click()
  await card.getByRole('status').getByText(/^Connection verified — Web orders: 3 sample rows, \d+ms$/).waitFor()

  await card.getByRole('button', { name: 'Fetch' }).click()
  await card.getByRole('status').getByText('Fetched and stored 3 record(s).').waitFor()
  // A second fetch updates the same records instead of adding copies.
  endpoint.orders[0].amount = 125
  await card.getByRole('button', { name: 'Fetch' }).click()
  await card.getByRole('status').getByText('Fetched and stored 3 record(s).').waitFor()

  await page.goto(`${run.service.url}/#/data`)
  const row = page.getByRole('listitem', { name: 'Web orders', exact: true })
  await row.getByText(/^Connected · ORDERS · 3 records · synced /).waitFor()
  await page.getByRole('tab', { name: /^Connected \(1\)$/ }).waitFor()
  // "Push synced records to the knowledge base" is on: the fetch also wrote the endpoint's document.
  await page.getByRole('listitem', { name: 'Web shop - Web orders.md', exact: true }).getByText(/^Knowledge · MD · 0 records/).waitFor()
  await page.getByRole('tab', { name: /^Knowledge \(1\)$/ }).waitFor()
  await row.getByRole('button', { name: 'Ask about it' }).click()
  // The chat sends the question as the user's message.
  await page
    .getByText('Tell me about the data source "Web orders". What can I ask about it, and can you summarize its schema and available records?')
    .first()
    .waitFor()

  // The agent answers from the fetched records, with the second fetch's amount: 125 + 80 + 45.
  await page.goto(`${run.service.url}/#/`)
  const composer = page.getByRole('textbox', { name: 'Message' })
  await composer.fill('What is the total amount of Web orders?')
  await composer.press('Enter')
  await page.getByText('Total amount: 250.').waitFor()
  await page.getByText(/in Web orders: total amount over 3 of 3 records/).waitFor()

  await page.goto(`${run.service.url}/#/integrations`)
  await card.getByRole('button', { name: 'Sync' }).click()
  await card.getByRole('status').getByText('Synced 3/3 records to the knowledge base.').waitFor()
  await page.goto(`${run.service.url}/#/knowledge`)
  await page.getByText('Web shop - Web orders.md', { exact: true }).waitFor()
  await page.getByText(/^completed · \d+ words$/).waitFor()
  // A second sync, with one more order, replaces the endpoint's document instead of adding another.
  endpoint.orders.push({ id: 'W-4', customer: 'Seaside', amount: 60 })
  await page.goto(`${run.service.url}/#/integrations`)
  await card.getByRole('button', { name: 'Sync' }).click()
  await card.getByRole('status').getByText('Synced 4/4 records to the knowledge base.').waitFor()
  await page.goto(`${run.service.url}/#/knowledge`)
  await page.getByText('1 document in this knowledge base').waitFor()
  // The page's actions are in the agent action log.
  await page.goto(`${run.service.url}/#/settings`)
  const actions = page.getByRole('list', { name: 'Agent actions' })
  await actions.getByText('Synced 4/4 records to knowledge; 0 failed').waitFor()
  await actions.getByText('Integration configuration saved on the Integrations page').first().waitFor()

  await page.goto(`${run.service.url}/#/integrations`)
  await card.getByRole('button', { name: 'Disable' }).click()
  await card.getByText('disabled', { exact: true }).waitFor()
  await card.getByRole('button', { name: 'Enable' }).waitFor()
  // The list is stored: it reads the same after a reload.
  await page.reload()
  await integrationCard(page, 'Web shop').getByText('disabled', { exact: true }).waitFor()

  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), 'Delete "Web shop"? This removes its configuration from your workspace.')
    void dialog.accept()
  })
  await integrationCard(page, 'Web shop').getByRole('button', { name: 'Delete' }).click()
  await integrationCard(page, 'Web shop').waitFor({ state: 'detached' })
  await page.reload()
  await integrationCard(page, 'sales_orders').waitFor()
  assert.equal(await integrationCard(page, 'Web shop').count(), 0)
  assert.equal(await page.getByText(CLIENT_SECRET).count(), 0)
})

/** The names on the integration cards, in page order. */
function cardNames(page) {
  return page.getByRole('article').evaluateAll((cards) => cards.map((card) => card.getAttribute('aria-label')))
}

test('a slow fetch keeps the integrations created and deleted while it ran, and adds only its sync status', async () => {
  const page = run.page
  await page.goto(`${run.service.url}/#/integrations`)
  await createIntegration(page, 'Slow shop')
  await createIntegration(page, 'Short-lived')
  const before = await cardNames(page)

  const held = endpoint.hold()
  const slow = integrationCard(page, 'Slow shop')
  await slow.getByRole('button', { name: 'Fetch' }).click()
  await held.waiting()
  await createIntegration(page, 'Added meanwhile')
  page.once('dialog', (dialog) => void dialog.accept())
  await integrationCard(page, 'Short-lived').getByRole('button', { name: 'Delete' }).click()
  await integrationCard(page, 'Short-lived').waitFor({ state: 'detached' })
  held.release()
  await slow.getByRole('status').getByText(`Fetched and stored ${endpoint.orders.length} record(s).`).waitFor()

  const expected = [...before.filter((name) => name !== 'Short-lived'), 'Added meanwhile']
  assert.deepEqual(await cardNames(page), expected)
  // The stored list is the same: the user's two changes and the fetch's sync time.
  await page.reload()
  await integrationCard(page, 'Added meanwhile').waitFor()
  assert.deepEqual(await cardNames(page), expected)
  await integrationCard(page, 'Slow shop').getByText(/^custom · 1 endpoint · last synced (?!never)/).waitFor()
  await integrationCard(page, 'Added meanwhile').getByText('custom · 1 endpoint · last synced never').waitFor()
})

test('a failing token URL is reported on the card without the secret', async () => {
  const page = run.page
  await page.goto(`${run.service.url}/#/integrations`)
  await page.getByRole('button', { name: 'New integration' }).click()
  await page.getByLabel('Name', { exact: true }).fill('Wrong secret')
  await page.getByLabel('Token URL', { exact: true }).fill(`${endpoint.url}/oauth/token`)
  await page.getByLabel('Client ID', { exact: true }).fill('halvex-e2e')
  await page.getByLabel('Client secret', { exact: true }).fill('not-the-secret-4711')
  await page.getByLabel('Label', { exact: true }).fill('Orders')
  await page.getByLabel('Data URL', { exact: true }).fill(`${endpoint.url}/orders`)
  await page.getByRole('button', { name: 'Save', exact: true }).click()
  const card = integrationCard(page, 'Wrong secret')
  await card.getByRole('button', { name: 'Fetch' }).click()
  const failure = `The token URL ${endpoint.url}/oauth/token answered 401 Unauthorized; check the client credentials and grant type.`
  await card.getByRole('status').getByText(`Fetched and stored 0 record(s); 1 endpoint(s) failed: ${failure}`).waitFor()
  await card.getByRole('button', { name: 'Test' }).click()
  await card.getByRole('status').getByText(failure).waitFor()
  assert.equal(await page.getByText('not-the-secret-4711').count(), 0)
})

test('files dropped on the Data page are handed to the chat with a question about them', async () => {
  const page = run.page
  await page.goto(`${run.service.url}/#/data`)
  await page.getByRole('listitem', { name: 'sales_orders', exact: true }).waitFor()
  const transfer = await page.evaluateHandle(() => {
    const data = new DataTransfer()
    data.items.add(new File(['id,total\n1,20\n'], 'orders.csv', { type: 'text/csv' }))
    return data
  })
  const zone = page.getByRole('button', { name: 'Data drop zone' })
  await zone.dispatchEvent('dragover', { dataTransfer: transfer })
  await page.locator('[data-drag-over]').waitFor()
  await zone.dispatchEvent('drop', { dataTransfer: transfer })
  const question = 'Summarise orders.csv and highlight what stands out. Do not print the dataset.'
  await page.getByText(question).first().waitFor()
  // The file itself waits in the chat's staging card for the user's choice.
  await page.getByRole('region', { name: 'Staged files' }).getByText('orders.csv', { exact: true }).waitFor()
})

test('knowledge documents are searched and shown in pages of 10', async () => {
  const page = run.page
  await page.goto(`${run.service.url}/#/knowledge`)
  for (let number = 1; number <= 12; number++) {
    const name = `Meeting note ${String(number).padStart(2, '0')}.md`
    const uploaded = await knowledgeCall(page, 'uploadDocument', {}, { name, type: 'text/markdown', text: `# Meeting ${number}\n` })
    assert.equal(uploaded.status, 200, JSON.stringify(uploaded.body))
  }
  await page.getByRole('button', { name: 'Refresh' }).click()
  const search = page.getByRole('searchbox', { name: 'Search knowledge documents' })
  await search.fill('  MEETING ')
  await page.getByText('12 documents found').waitFor()
  const pages = page.getByRole('navigation', { name: 'Document pages' })
  await pages.getByText('Page 1 of 2').waitFor()
  assert.equal(await page.getByText(/^Meeting note \d\d\.md$/).count(), 10)
  assert.equal(await pages.getByRole('button', { name: 'Previous' }).isDisabled(), true)
  await pages.getByRole('button', { name: 'Next' }).click()
  await pages.getByText('Page 2 of 2').waitFor()
  assert.equal(await pages.getByRole('button', { name: 'Next' }).isDisabled(), true)
  // Newest first: the first two uploads are on the second page.
  assert.deepEqual(await page.getByText(/^Meeting note \d\d\.md$/).allTextContents(), ['Meeting note 02.md', 'Meeting note 01.md'])

  // A new search starts again on page 1.
  await search.fill('meeting note 1')
  await page.getByText('3 documents found').waitFor()
  assert.deepEqual(await page.getByText(/^Meeting note \d\d\.md$/).allTextContents(), [
    'Meeting note 12.md',
    'Meeting note 11.md',
    'Meeting note 10.md',
  ])
  assert.equal(await pages.count(), 0)
  await search.fill('no such note')
  await page.getByText('No documents match your search.').waitFor()
})
