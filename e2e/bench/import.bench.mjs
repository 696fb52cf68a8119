// Benchmark of importing a whole file through the browser: a 1,000,000-row x 12-column CSV chosen on
// the Data page, staged in the chat (profiled in the page's worker) and imported for Analytics into
// halvex-service, end to end, next to sqlite3's own `.import` of the same file on this machine
// (goal: at most 3x). Also the page's peak JS heap (main thread, sampled) and the service's peak RSS.
// BENCH_SIZE=small runs it once on 2,000 rows, as `make test` does.
import { execFileSync } from 'node:child_process'
import { createWriteStream, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs'
import { once } from 'node:events'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { openDemoPage } from '../lib/demo-page.mjs'

const SMALL = process.env.BENCH_SIZE === 'small'
const ROWS = SMALL ? 2_000 : 1_000_000
const NAME = 'bench_orders'
const IMPORT_TIMEOUT_MS = 30 * 60 * 1000

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`
const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`

/** Writes the orders export: 12 columns of ids, dates, codes, regions, amounts, counts, flags and notes. */
async function writeCsv(path, rows) {
  const out = createWriteStream(path)
  const regions = ['North', 'South', 'East', 'West', 'Central']
  out.write('id,order_date,customer,region,sku,amount,quantity,price,discount,paid,ship_date,note\n')
  let chunk = ''
  for (let index = 0; index < rows; index++) {
    const day = String((index % 28) + 1).padStart(2, '0')
    const month = String((index % 12) + 1).padStart(2, '0')
    chunk += `${index + 1},2024-${month}-${day},CUST-${(index * 31) % 5000},${regions[index % 5]},SKU-${index % 300},${((index * 7919) % 250_000) / 100},${(index % 17) + 1},${(index % 90) + 0.5},${index % 30},${index % 3 === 0 ? 'no' : 'yes'},2024-${month}-${day},note ${index % 1000}\n`
    if (chunk.length > 1 << 20) {
      if (!out.write(chunk)) await once(out, 'drain')
      chunk = ''
    }
  }
  out.end(chunk)
  await once(out, 'finish')
}

/** sqlite3's own CSV import of the file into a fresh database, in milliseconds. */
function sqliteImport(csvPath, folder) {
  const database = join(folder, 'baseline.db')
  rmSync(database, { force: true })
  const started = performance.now()
  execFileSync('sqlite3', [database, '-cmd', '.mode csv', `.import ${csvPath} orders`])
  const elapsed = performance.now() - started
  const counted = Number(execFileSync('sqlite3', [database, 'SELECT count(*) FROM orders']).toString().trim())
  if (counted !== ROWS) throw new Error(`sqlite3 imported ${counted} rows`)
  return elapsed
}

/** The service's peak resident memory so far (VmHWM), in bytes. */
function peakRss(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((entry) => entry.startsWith('VmHWM:'))
  return Number(/(\d+)/.exec(line ?? '')?.[1] ?? 0) * 1024
}

/** Samples the page's used JS heap until `stop()`; returns the largest sample. */
function heapSampler(cdp) {
  let peak = 0
  let running = true
  const loop = (async () => {
    while (running) {
      const usage = await cdp.send('Runtime.getHeapUsage').catch(() => undefined)
      if (!usage) break
      peak = Math.max(peak, usage.usedSize)
      await new Promise((resolve) => setTimeout(resolve, 100))
    }
  })()
  return async () => {
    running = false
    await loop
    return peak
  }
}

const folder = mkdtempSync(join(tmpdir(), 'halvex-import-bench-'))
const csvPath = join(folder, `${NAME}.csv`)
await writeCsv(csvPath, ROWS)
const baseline = sqliteImport(csvPath, folder)

const run = await openDemoPage()
let stopSampling = async () => 0
try {
  const { page } = run
  page.setDefaultTimeout(IMPORT_TIMEOUT_MS)
  const cdp = await page.context().newCDPSession(page)
  await page.goto(`${run.service.url}/#/data`)
  await page.getByRole('listitem', { name: 'sales_orders', exact: true }).waitFor()
  stopSampling = heapSampler(cdp)

  const started = performance.now()
  await page.locator('[data-testid="data-file-chooser"]').setInputFiles(csvPath)
  const staged = page.getByRole('region', { name: 'Staged files' })
  await staged.getByText(`${ROWS} rows · 12 fields`).waitFor()
  const profiled = performance.now()
  await staged.getByRole('button', { name: 'Import' }).click()
  const whole = page.getByText(`Imported ${NAME} — ${ROWS} of ${ROWS} rows, 12 fields`)
  const partial = page.getByText('Imported the first 300 rows: this server keeps only part of a file.')
  await whole.or(partial).first().waitFor()
  const finished = performance.now()
  if ((await whole.count()) === 0) throw new Error('halvex-service kept only the first 300 rows: it has no import of whole files')
  const heapPeak = await stopSampling()

  const total = finished - started
  console.log(
    `import of a ${ROWS.toLocaleString('en-US')}-row x 12-column CSV (${mb(statSync(csvPath).size)}) through the browser, end to end: ${seconds(total)} ` +
      `(read and profile ${seconds(profiled - started)}, rows sent and kept ${seconds(finished - profiled)}); ` +
      `sqlite3 .import of the same file: ${seconds(baseline)}; ratio ${(total / baseline).toFixed(2)}x (goal <= 3x)`,
  )
  console.log(`peak JS heap of the page's main thread during the import: ${mb(heapPeak)}; halvex-service peak RSS: ${mb(peakRss(run.service.pid))}`)
} finally {
  await stopSampling()
  await run.close()
  rmSync(folder, { recursive: true, force: true })
}
