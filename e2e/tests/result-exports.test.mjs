import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFile } from 'node:fs/promises'
import { useRun } from '../lib/demo-page.mjs'
import { requireFromWeb } from '../lib/paths.mjs'

const { read, utils } = requireFromWeb('@e965/xlsx')

const run = useRun({ demo: true })

const CONVERSATION_URL = /#\/c\/[0-9a-f]{20}$/

/** Asks on a new chat and waits for the finished answer. */
async function ask(question) {
  const { page } = run
  await page.goto(`${run.service.url}/#/`)
  const composer = page.getByRole('textbox', { name: 'Message' })
  await composer.fill(question)
  await composer.press('Enter')
  await page.waitForURL(CONVERSATION_URL)
  await page.getByRole('button', { name: 'Regenerate' }).waitFor()
}

/** The text of a rendered table's body cells, row by row. */
function tableCells(table) {
  return table.locator('tbody tr').evaluateAll((rows) => rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim())))
}

async function downloaded(page, click) {
  const download = page.waitForEvent('download')
  await click()
  const file = await download
  return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) }
}

test('a monthly question shows a line chart with one point per month, and its table downloads as .xlsx with the same values', async () => {
  const { page } = run
  await ask('Show the monthly trend of orders')
  const answerTable = page.locator('article table').first()
  await answerTable.waitFor()
  const rows = await tableCells(answerTable)
  assert.ok(rows.length >= 2, `several months: ${JSON.stringify(rows)}`)
  assert.ok(rows.every(([month]) => /^[A-Z][a-z]+ \d{4}$/.test(month)), JSON.stringify(rows))

  const chart = page.locator('figure[data-chart-kind="line"]')
  await chart.waitFor()
  assert.equal(await chart.getByTestId('chart-point').count(), rows.length)
  const line = chart.getByRole('group')
  await line.focus()
  const last = rows[rows.length - 1]
  await chart.getByRole('status').filter({ hasText: `${last[0]}: ${last[1]}` }).waitFor()
  await line.press('Home')
  await chart.getByRole('status').filter({ hasText: `${rows[0][0]}: ${rows[0][1]}` }).waitFor()

  // In the narrow layout the chart is redrawn to its place, every point still on it.
  const viewport = page.viewportSize()
  await page.setViewportSize({ width: 390, height: 800 })
  await page.waitForFunction(() => {
    const svg = document.querySelector('figure[data-chart-kind="line"] svg')
    return svg !== null && Number(svg.getAttribute('width')) <= svg.parentElement.clientWidth && svg.parentElement.clientWidth < 390
  })
  const inside = await chart.locator('svg').evaluate((svg) => {
    const width = Number(svg.getAttribute('width'))
    return [...svg.querySelectorAll('circle')].every((circle) => Number(circle.getAttribute('cx')) <= width)
  })
  assert.equal(inside, true)
  assert.equal(await chart.getByTestId('chart-point').count(), rows.length)
  await page.setViewportSize(viewport)

  const header = await answerTable.locator('thead th').allTextContents()
  // The answer's table is its only one; the panel leaves out the table the answer already shows.
  assert.equal(await page.getByRole('button', { name: 'Download .xlsx' }).count(), 1)
  const { name, bytes } = await downloaded(page, () => page.getByRole('button', { name: 'Download .xlsx' }).click())
  assert.equal(name, 'table.xlsx')
  const book = read(bytes, { type: 'buffer', cellDates: true, UTC: true })
  const sheet = book.Sheets[book.SheetNames[0]]
  const values = utils.sheet_to_json(sheet, { header: 1, raw: true })
  assert.deepEqual(values[0], header.map((cell) => cell.trim()))
  assert.equal(values.length, rows.length + 1)
  rows.forEach(([month, ...numbers], index) => {
    const [date, ...figures] = values[index + 1]
    assert.ok(date instanceof Date, `a date in row ${index + 1}`)
    assert.equal(date.toLocaleString('en', { month: 'long', year: 'numeric', timeZone: 'UTC' }), month)
    assert.deepEqual(figures, numbers.map((text) => Number(text.replace(/,/g, ''))))
  })
})

test('a report shows its charts in the viewer, prints alone, and downloads as HTML with them inline as SVG and as a workbook', async () => {
  const { page } = run
  await ask('Create a report from my latest sales data')
  const title = (await page.getByRole('region', { name: 'Structured result' }).getByRole('heading', { level: 3 }).textContent()).trim()

  await page.goto(`${run.service.url}/#/reports`)
  await page.getByRole('article', { name: title }).getByRole('button', { name: 'View report' }).click()
  const viewer = page.getByRole('dialog', { name: title })
  await viewer.locator('figure[data-chart-kind]').first().waitFor()
  const charts = await viewer.locator('figure[data-chart-kind]').count()

  // Printed, the viewer is the whole page: its report and charts, without the app or the buttons.
  await page.emulateMedia({ media: 'print' })
  await page.locator('nav[aria-label="Main"]').waitFor({ state: 'hidden' })
  await viewer.getByRole('button', { name: 'Print or save as PDF' }).waitFor({ state: 'hidden' })
  assert.equal(await viewer.locator('figure[data-chart-kind]').first().isVisible(), true)
  assert.equal(await viewer.getByRole('heading', { name: title, level: 1 }).isVisible(), true)
  await page.emulateMedia({ media: 'screen' })
  await page.locator('nav[aria-label="Main"]').waitFor()

  const html = await downloaded(page, () => viewer.getByRole('button', { name: 'Download HTML' }).click())
  assert.match(html.name, /^[a-z0-9-]+\.html$/)
  const text = html.bytes.toString('utf8')
  assert.equal(text.match(/<figure><figcaption>[^<]*<\/figcaption><svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"/g)?.length, charts)
  assert.doesNotMatch(text, /<script|<link|<img|<iframe|url\(/i)
  assert.doesNotMatch(text, /<[^>]*\s(src|href)=/i)

  // The same file in the browser: a document of its own, with the charts drawn.
  const opened = await run.browser.newPage()
  await opened.setContent(text)
  assert.equal(await opened.locator('figure svg circle, figure svg rect').count() > 0, true)
  assert.equal(await opened.title(), title)
  await opened.close()

  const workbook = await downloaded(page, () => viewer.getByRole('button', { name: 'Download the report as .xlsx' }).click())
  assert.match(workbook.name, /^[a-z0-9-]+\.xlsx$/)
  const book = read(workbook.bytes, { type: 'buffer' })
  assert.equal(book.SheetNames[0], 'Summary')
  const summary = utils.sheet_to_json(book.Sheets.Summary, { header: 1 })
  assert.deepEqual(summary.slice(0, 2), [['Item', 'Value'], ['Title', title]])
  assert.ok(book.SheetNames.length > 1, `sheets for the report's tables and charts: ${book.SheetNames}`)
})
