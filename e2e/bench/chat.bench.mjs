// Benchmarks of the agent chat:
// 1. halvex-service's time to the first event of POST /api/ai/chat (goal: at most 20 ms), next to a
//    plain REST read (GET /api/ai/usage) as the baseline of the same run.
// 2. In Chromium, ChatPage receiving 50,000 "token" events (about 2 MB) from a loopback server:
//    total time from Enter to the finished answer against the time the raw byte stream takes to
//    arrive in the same page (goal: at most 1.2x), and the longest main-thread task seen by the
//    Long Tasks API meanwhile (goal: none over 50 ms).
import { createServer } from 'node:http'
import { openDemoPage } from '../lib/demo-page.mjs'
import { sized } from './bench-size.mjs'

const TOKEN_EVENTS = sized(50_000, 2_000)
const EVENTS_PER_WRITE = 200
const FIRST_EVENT_RUNS = sized(30, 3)
const STREAM_RUNS = sized(3, 1)
const QUESTION = 'How many orders did we have last month?'

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))]
const ms = (value) => `${value.toFixed(1)} ms`

/** The event stream the loopback server sends: token pieces with a paragraph break now and then, then the completion. */
function tokenStream() {
  const events = []
  for (let index = 0; index < TOKEN_EVENTS; index++) {
    const content = index % 100 === 99 ? `w${index % 1000}.\n\n` : `w${index % 1000} `
    events.push(`data: ${JSON.stringify({ type: 'token', content })}\n\n`)
  }
  events.push(`data: ${JSON.stringify({ type: 'complete', conversationId: '', sources: [], usage: null })}\n\n`)
  const chunks = []
  for (let index = 0; index < events.length; index += EVENTS_PER_WRITE) chunks.push(events.slice(index, index + EVENTS_PER_WRITE).join(''))
  return chunks
}

/** A loopback server answering every POST with the token stream, written as fast as the socket takes it. */
async function startStreamServer() {
  const chunks = tokenStream()
  const bytes = chunks.reduce((sum, chunk) => sum + Buffer.byteLength(chunk), 0)
  const server = createServer((request, response) => {
    const cors = {
      'Access-Control-Allow-Origin': request.headers.origin ?? '*',
      'Access-Control-Allow-Credentials': 'true',
      'Access-Control-Allow-Headers': 'Content-Type, X-Appwrite-JWT',
    }
    if (request.method === 'OPTIONS') return response.writeHead(204, cors).end()
    request.resume()
    response.writeHead(200, { ...cors, 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' })
    let next = 0
    const write = () => {
      while (next < chunks.length) if (!response.write(chunks[next++])) return response.once('drain', write)
      response.end()
    }
    write()
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  return { url: `http://127.0.0.1:${server.address().port}/stream`, bytes, close: () => new Promise((resolve) => server.close(resolve)) }
}

async function timeToFirstEvent(service, jwt, organisationId) {
  const headers = { 'Content-Type': 'application/json', 'X-Appwrite-JWT': jwt }
  const body = JSON.stringify({ message: QUESTION, mode: 'agent', source: 'halvex-agent' })
  const firstEvent = []
  const restRead = []
  for (let run = 0; run < FIRST_EVENT_RUNS; run++) {
    const stop = new AbortController()
    let started = performance.now()
    const reply = await fetch(`${service.url}/api/ai/chat`, { method: 'POST', headers, body, signal: stop.signal })
    const reader = reply.body.getReader()
    await reader.read()
    firstEvent.push(performance.now() - started)
    stop.abort()
    await reader.cancel().catch(() => undefined)

    started = performance.now()
    await (await fetch(`${service.url}/api/ai/usage?organisationId=${encodeURIComponent(organisationId)}`, { headers })).text()
    restRead.push(performance.now() - started)
  }
  return { firstEvent, restRead }
}

async function organisationOf(service, jwt) {
  const reply = await fetch(`${service.url}/api/settings?settingKey=workspace_context&limit=1`, { headers: { 'X-Appwrite-JWT': jwt } })
  return (await reply.json()).documents[0].organisation_id
}

/**
 * The time the page's own fetch takes to read the whole stream, without doing anything with it. It asks
 * the page's own chat URL, routed to the stream server like the chat's requests: the page's content
 * policy allows no other origin, and both measurements pass the same route.
 */
function rawStreamMs(page, url) {
  return page.evaluate(async (streamUrl) => {
    const started = performance.now()
    const reply = await fetch(streamUrl, { method: 'POST', body: '{}' })
    const reader = reply.body.getReader()
    for (;;) if ((await reader.read()).done) break
    return performance.now() - started
  }, url)
}

/** Enter to finished answer on ChatPage, and the longest main-thread task meanwhile. */
async function chatStreamRun(page, serviceUrl) {
  await page.goto(`${serviceUrl}/#/`)
  const composer = page.getByRole('textbox', { name: 'Message' })
  await composer.fill(QUESTION)
  const started = await page.evaluate(() => {
    window.__longTasks = []
    return performance.now()
  })
  await composer.press('Enter')
  const finished = await page.waitForFunction(
    () => [...document.querySelectorAll('button')].some((button) => button.textContent.trim() === 'Regenerate') && performance.now(),
    undefined,
    { polling: 'raf', timeout: 120_000 },
  )
  const ended = await finished.jsonValue()
  const longest = await page.evaluate((from) => Math.max(0, ...window.__longTasks.filter((task) => task.startTime >= from).map((task) => task.duration)), started)
  return { totalMs: ended - started, longestTaskMs: longest }
}

const stream = await startStreamServer()
const demo = await openDemoPage()
const { service, page, session } = demo
try {
  await page.addInitScript(() => {
    window.__longTasks = []
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((entry) => ({ startTime: entry.startTime, duration: entry.duration })))).observe({
      type: 'longtask',
      buffered: true,
    })
  })
  const jwt = await session.jwt()
  const first = await timeToFirstEvent(service, jwt, await organisationOf(service, jwt))
  console.log(`halvex-service, POST /api/ai/chat time to first event over ${FIRST_EVENT_RUNS} requests: median ${ms(median(first.firstEvent))}, p95 ${ms(percentile(first.firstEvent, 0.95))}, max ${ms(Math.max(...first.firstEvent))} (goal <= 20 ms)`)
  console.log(`  baseline GET /api/ai/usage: median ${ms(median(first.restRead))}, p95 ${ms(percentile(first.restRead, 0.95))}`)

  await page.goto(`${service.url}/#/`)
  await page.getByRole('textbox', { name: 'Message' }).waitFor()
  await page.route('**/api/ai/chat', (route) => route.continue({ url: stream.url }))
  const raw = []
  const chat = []
  for (let run = 0; run < STREAM_RUNS; run++) {
    raw.push(await rawStreamMs(page, `${service.url}/api/ai/chat`))
    chat.push(await chatStreamRun(page, service.url))
  }
  const rawMs = median(raw)
  const totalMs = median(chat.map((run) => run.totalMs))
  const longest = Math.max(...chat.map((run) => run.longestTaskMs))
  console.log(`ChatPage, ${TOKEN_EVENTS.toLocaleString('en')} token events (${(stream.bytes / 1e6).toFixed(2)} MB) from a loopback server, median of ${STREAM_RUNS}:`)
  console.log(`  raw byte stream in the page: ${ms(rawMs)}`)
  console.log(`  Enter to finished answer:   ${ms(totalMs)} = ${(totalMs / rawMs).toFixed(2)}x the raw stream (goal <= 1.2x)`)
  console.log(`  longest main-thread task:   ${ms(longest)} (goal <= 50 ms; runs: ${chat.map((run) => ms(run.longestTaskMs)).join(', ')})`)
} finally {
  await demo.close()
  await stream.close()
}
