import { test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'
import { ordersCsv } from '../lib/orders-csv.mjs'

const run = useRun({ demo: true })
const NAME = 'orders_50k'
const FILE = `${NAME}.csv`
const first = ordersCsv(50_000, 'A')

const composer = () => run.page.getByRole('textbox', { name: 'Message' })
const staged = () => run.page.getByRole('region', { name: 'Staged files' })
const sourceRow = () => run.page.getByRole('listitem', { name: NAME, exact: true })

/** Drops a CSV file made of `text` anywhere on the chat page, as a user dragging it from the desktop would. */
async function dropOnChat(name, text) {
  const page = run.page
  const transfer = await page.evaluateHandle(
    ({ name, text }) => {
      const data = new DataTransfer()
      data.items.add(new File([text], name, { type: 'text/csv' }))
      return data
    },
    { name, text },
  )
  await page.dispatchEvent('body', 'dragenter', { dataTransfer: transfer })
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer })
  await page.getByRole('list', { name: 'Attachments' }).getByText(name).waitFor()
}

/** A new chat in which `text` is dropped as FILE and staged for Analytics. */
async function stageInNewChat(text) {
  const page = run.page
  await page.goto(`${run.service.url}/#/`)
  await page.getByRole('button', { name: 'New Chat' }).click()
  await dropOnChat(FILE, text)
  await composer().press('Enter')
  await page.getByRole('group', { name: 'Needs your decision' }).getByRole('button', { name: /^Analytics/ }).click()
  await staged().getByText(/ rows · 5 fields$/).waitFor()
}

/** The organisation's datasets through the REST API, as the page's own request names the organisation. */
async function datasetsOfOrganisation() {
  const page = run.page
  const listed = page.waitForRequest((request) => /\/api\/datasets\?organisationId=/.test(request.url()))
  await page.goto(`${run.service.url}/#/data`)
  // A fresh load, also when the Data page was already shown.
  await page.reload()
  const organisationId = new URL((await listed).url()).searchParams.get('organisationId')
  const jwt = await run.session.jwt()
  const get = async (path) => {
    const reply = await fetch(`${run.service.url}/api${path}`, { headers: { 'X-Appwrite-JWT': jwt } })
    assert.equal(reply.status, 200, await reply.clone().text())
    return reply.json()
  }
  const { datasets } = await get(`/datasets?organisationId=${encodeURIComponent(organisationId)}`)
  const mine = datasets.filter((dataset) => dataset.name === NAME || dataset.name === FILE)
  assert.equal(mine.length, 1, JSON.stringify(datasets))
  const preview = await get(`/datasets/${encodeURIComponent(mine[0].id)}/preview?organisationId=${encodeURIComponent(organisationId)}&limit=50`)
  return { dataset: mine[0], preview }
}

test('a 50,000-row CSV dropped in the chat is imported whole with a progress bar, and the analyst totals every row', async () => {
  const page = run.page
  await stageInNewChat(first.text)
  await staged().getByText('50000 rows · 5 fields').waitFor()
  await staged().getByRole('button', { name: 'Import' }).click()
  await page.getByRole('progressbar', { name: `Rows of ${FILE} imported` }).waitFor()
  await page.getByText(`Imported ${NAME} — 50000 of 50000 rows, 5 fields · Analytics.`).first().waitFor({ timeout: 120_000 })

  await composer().fill(`What is the total amount in ${NAME}?`)
  await composer().press('Enter')
  const answer = page.getByText(/Total amount: [\d,.]+/).first()
  await answer.waitFor({ timeout: 60_000 })
  const figure = Number(/Total amount: ([\d,]+(?:\.\d+)?)/.exec(await answer.textContent())[1].replaceAll(',', ''))
  assert.equal(figure, first.total)
  assert.equal(await page.getByText('based on the first 300', { exact: false }).count(), 0)
})

test('the Data page lists the file once with its 50,000 rows, and previews its first 50 rows', async () => {
  const page = run.page
  await page.goto(`${run.service.url}/#/data`)
  await sourceRow().getByText(/^File · CSV · 50,000 rows · 5 columns · imported /).waitFor()
  assert.equal(await page.getByRole('listitem').filter({ hasText: NAME }).count(), 1)
  await sourceRow().getByRole('button', { name: 'Preview' }).click()
  const preview = page.getByRole('region', { name: `Preview of ${NAME}` })
  await preview.getByText('Showing 50 of 50,000 rows.').waitFor()
  assert.equal(await preview.getByRole('row').count(), 51)
  assert.deepEqual(await preview.getByRole('columnheader').allTextContents(), ['id number', 'region text', 'amount number', 'order_date date', 'version text'])
})

test('importing a file of the same name asks to replace it; Replace keeps one source with the new rows', async () => {
  const page = run.page
  const second = ordersCsv(20_000, 'B')
  await stageInNewChat(second.text)
  await staged().getByText('orders_50k (50,000 rows) is already in your workspace.').waitFor()
  await staged().getByRole('button', { name: `Replace ${NAME}` }).click()
  await page.getByText(`Imported ${NAME} — 20000 of 20000 rows, 5 fields · Analytics.`).first().waitFor({ timeout: 120_000 })
  const { dataset, preview } = await datasetsOfOrganisation()
  assert.equal(dataset.rows, 20_000)
  assert.ok(preview.rows.every((row) => row[4] === 'B'))
  await sourceRow().getByText(/^File · CSV · 20,000 rows · /).waitFor()
  assert.equal(await page.getByRole('listitem').filter({ hasText: NAME }).count(), 1)
})

test('a reload during an import leaves either the old or the new dataset, never a mix', async () => {
  const page = run.page
  const third = ordersCsv(50_000, 'C')
  // The first batch reaches the service; the second is held in the browser until the page reloads.
  let batches = 0
  let held
  const heldNow = new Promise((resolve) => (held = resolve))
  await page.route('**/api/datasets/imports/*/rows', (route) => {
    batches += 1
    if (batches === 1) return route.continue()
    held(route)
    return undefined
  })
  try {
    await stageInNewChat(third.text)
    await staged().getByRole('button', { name: `Replace ${NAME}` }).click()
    const secondBatch = await heldNow
    await page.getByRole('progressbar', { name: `Rows of ${FILE} imported` }).and(page.locator('[aria-valuenow="5000"]')).waitFor()
    await page.reload()
    await secondBatch.abort().catch(() => undefined)
  } finally {
    await page.unroute('**/api/datasets/imports/*/rows')
  }
  const { dataset, preview } = await datasetsOfOrganisation()
  // The import never finished: the source is still the whole of the old file.
  assert.equal(dataset.rows, 20_000)
  assert.equal(preview.totalRows, 20_000)
  assert.ok(preview.rows.every((row) => row[4] === 'B'), 'the preview mixes the two files')
})

test('a source is deleted after a confirmation naming its size, and the action log shows its import, replacement and deletion', async () => {
  const page = run.page
  const { dataset } = await datasetsOfOrganisation()
  const question = `Delete ${NAME}? Its ${dataset.rows.toLocaleString('en-US')} rows will be removed.`
  page.once('dialog', (dialog) => {
    assert.equal(dialog.message(), question)
    void dialog.accept()
  })
  await sourceRow().getByRole('button', { name: 'Delete' }).click()
  await page.getByRole('status').getByText(`Deleted ${NAME} (${dataset.rows.toLocaleString('en-US')} rows).`).waitFor()
  await sourceRow().waitFor({ state: 'detached' })
  await page.reload()
  await page.getByRole('listitem', { name: 'sales_orders', exact: true }).waitFor()
  assert.equal(await sourceRow().count(), 0)

  await page.goto(`${run.service.url}/#/settings`)
  const log = page.getByRole('list', { name: 'Agent actions' })
  await log.getByText(NAME, { exact: false }).first().waitFor()
  const text = (await log.textContent()) ?? ''
  for (const word of [/import/i, /replace/i, /delet/i]) assert.match(text, word)
  assert.match(text, /50,?000/)
})

test('a server without whole-file imports gets the first 300 rows, and the chat says so', async () => {
  const page = run.page
  await page.route('**/api/datasets/imports', (route) =>
    route.request().method() === 'POST' ? route.fulfill({ status: 404, contentType: 'application/json', body: '{"error":"Not found"}' }) : route.fallback(),
  )
  const workers = []
  const onWorker = (worker) => workers.push(worker.url())
  page.on('worker', onWorker)
  try {
    await page.goto(`${run.service.url}/#/`)
    await page.getByRole('button', { name: 'New Chat' }).click()
    await dropOnChat('partial_orders.csv', ordersCsv(400).text)
    await composer().press('Enter')
    await page.getByRole('group', { name: 'Needs your decision' }).getByRole('button', { name: /^Analytics/ }).click()
    await staged().getByRole('button', { name: 'Import' }).click()
    await page.getByText('Imported partial_orders — 300 of 400 rows, 5 fields · Analytics.').first().waitFor()
    await page.getByText('Imported the first 300 rows: this server keeps only part of a file.').first().waitFor()
    // The file was read off the page's thread.
    assert.ok(workers.some((url) => /file-rows\.worker/.test(url)), JSON.stringify(workers))
  } finally {
    page.off('worker', onWorker)
    await page.unroute('**/api/datasets/imports')
  }
})
