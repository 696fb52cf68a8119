import { after, test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'
import { startModelApi } from '../lib/model-api.mjs'

const MODEL = 'llama3-e2e'
// Words no reading of the analyst's own fits: it would decline, so the model plans the query.
const QUESTION = 'Zorble the frobnicated widgets, please'
const PLAN = {
  dataset: 'sales_orders',
  measure: 'count',
  measureColumn: null,
  filters: [],
  dateColumn: null,
  period: null,
  groupBy: null,
  grain: 'none',
  ascending: false,
  limit: 0,
  compare: false,
}

let model
const run = useRun({
  demo: true,
  serviceEnv: async () => {
    model = await startModelApi({ plan: PLAN })
    return { ANALYST_MODEL_URL: model.url, ANALYST_MODEL: MODEL }
  },
})
after(() => model?.close())

const answers = () => run.page.locator('article').filter({ has: run.page.getByText('Halvex', { exact: true }) })

async function ask(text) {
  const composer = run.page.getByRole('textbox', { name: 'Message' })
  await composer.fill(text)
  await composer.press('Enter')
}

/** What the model's request carried, counted as the answer should say it. */
function sentCounts(request) {
  const about = JSON.parse(request.messages[1].content)
  const columns = about.datasets.flatMap((dataset) => dataset.columns)
  return { columns: columns.length, samples: columns.reduce((sum, column) => sum + (column.values?.length ?? 0), 0) }
}

test('a question the analyst cannot read is answered from the model\'s plan, naming the model and what was sent', async () => {
  await run.page.goto(`${run.service.url}/#/`)
  await ask(QUESTION)
  const answer = answers().last()
  await answer.getByText(`Understood by ${MODEL}.`, { exact: false }).first().waitFor()
  assert.equal(model.requests.length, 1)
  const { columns, samples } = sentCounts(model.requests[0])
  assert.ok(columns > 0 && samples > 0)

  await answer.getByText('How this was computed', { exact: true }).click()
  await answer.getByText('Understood by', { exact: true }).waitFor()
  await answer.getByText(MODEL, { exact: true }).waitFor()
  await answer.getByText(`Sent to ${model.host} (${MODEL}): your question, ${columns} column names, ${samples} sample values`, { exact: true }).waitFor()
})

test('Settings → Agent names the model, and "Keep everything on this machine" stops sending to it', async () => {
  await run.page.goto(`${run.service.url}/#/settings`)
  await run.page.getByText(`planned by ${MODEL} at ${model.host}`, { exact: false }).waitFor()
  const keep = run.page.getByRole('switch', { name: 'Keep everything on this machine' })
  await keep.click()
  await run.page.getByRole('button', { name: 'Save agent settings' }).click()
  await run.page.getByText('Agent and AI Feed settings saved.', { exact: true }).waitFor()
  await run.page.getByText(`${MODEL} at ${model.host} is configured, but this workspace keeps everything on this machine`, { exact: false }).waitFor()

  const before = model.requests.length
  await run.page.goto(`${run.service.url}/#/`)
  await ask(QUESTION)
  await answers().last().getByText('couldn\'t use', { exact: false }).first().waitFor()
  assert.equal(model.requests.length, before)
  assert.equal(await answers().last().getByText('Understood by', { exact: false }).count(), 0)
})
