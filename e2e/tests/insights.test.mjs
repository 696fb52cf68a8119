import { test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'

const run = useRun({ demo: true })

async function generateThroughApi() {
  const reply = await fetch(`${run.service.url}/api/ai/insights/generate`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Appwrite-JWT': await run.session.jwt() },
    body: '{}',
  })
  assert.equal(reply.status, 200, await reply.clone().text())
  return reply.json()
}

async function listInsights() {
  const reply = await fetch(`${run.service.url}/api/ai/insights?limit=50`, { headers: { 'X-Appwrite-JWT': await run.session.jwt() } })
  assert.equal(reply.status, 200)
  return reply.json()
}

/** Waits until the AI Feed item of the main navigation reads exactly `text` (its label and badge). */
function feedNavItemReads(text) {
  return run.page.waitForFunction((expected) => {
    const link = [...document.querySelectorAll('nav[aria-label="Main"] a')].find((a) => a.textContent.startsWith('AI Feed'))
    return link?.textContent === expected
  }, text)
}

test('a new insight raises a toast whose "View" opens the feed, and the feed clears the badge', async () => {
  await run.page.goto(`${run.service.url}/#/`)
  // The first poll for the organisation on this browser is a silent baseline: it only records the seen map.
  await run.page.waitForFunction(() => Object.keys(localStorage).some((key) => key.startsWith('halvex_insight_seen:')))

  const generated = await generateThroughApi()
  assert.ok(generated.created > 0)
  // Alerted in the order the poll lists them, from the default minimum severity "medium" up.
  const listed = (await listInsights()).data
  const alerting = listed.filter((insight) => insight.severity === 'high' || insight.severity === 'medium')
  assert.ok(alerting.length > 1)

  // A new polling run (the page loads again) sees the insights for the first time and alerts.
  await run.page.reload()
  const toast = run.page.locator('[data-sonner-toast]').filter({ hasText: `${alerting.length} new insights from Halvex` })
  await toast.waitFor()
  await toast.getByText(`[${alerting[0].severity.toUpperCase()}] ${alerting[0].title}`).waitFor()
  await feedNavItemReads(`AI Feed${listed.length}`)

  await toast.getByRole('button', { name: 'View' }).click()
  await run.page.waitForURL(/#\/feed$/)
  await run.page.getByRole('heading', { name: 'AI Feed' }).waitFor()
  await run.page.getByRole('heading', { name: alerting[0].title }).waitFor()
  await feedNavItemReads('AI Feed')
})

test('Generate on the feed re-detects the insights, and investigating one opens the chat with its question', async () => {
  await run.page.goto(`${run.service.url}/#/feed`)
  await run.page.getByRole('heading', { name: 'AI Feed' }).waitFor()
  await run.page.getByRole('button', { name: 'Generate' }).click()
  // Every insight has now been detected twice.
  await run.page.getByText('Seen 2×').first().waitFor()

  const first = (await listInsights()).data[0]
  const card = run.page.locator('article').filter({ has: run.page.getByRole('heading', { name: first.title }) })
  const investigation = run.page.waitForResponse((response) => response.url().endsWith(`/api/ai/insights/${first.$id}/investigate`))
  await card.getByRole('button', { name: 'Investigate with agent' }).click()
  const { conversationId } = await (await investigation).json()
  // The chat opens the new conversation, sends the question and drops it from the address.
  await run.page.waitForURL((url) => url.hash === `#/c/${conversationId}`)
  await run.page.getByText(`Investigate this insight from the AI Feed: "${first.title}"`, { exact: false }).first().waitFor()
  // History lists the conversation with the "Investigation" badge.
  await run.page.goto(`${run.service.url}/#/sessions`)
  await run.page.getByRole('listitem').filter({ has: run.page.getByRole('link', { name: `Investigate: ${first.title}` }) }).getByText('Investigation', { exact: true }).waitFor()
})
