// Benchmarks of bringing in a spreadsheet:
// 1. In Chromium, parse + profile a 100,000-row x 12-column CSV with our reader and profiler against
//    PapaParse + a plain profile loop in the same page, runs alternating (goal: at least 2x faster,
//    heap no higher). The heap figure is how much the page's used JS heap grew over one run, after
//    a forced collection before it, with precise memory figures.
// 2. The import of a 300-row CSV as a data source against halvex-service (configuration + 300
//    record writes) from a signed-in page.
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { openDemoPage } from '../lib/demo-page.mjs'
import { repoRoot, buildDir } from '../lib/paths.mjs'
import { sized } from './bench-size.mjs'

const ROWS = sized(100_000, 2_000)
const RUNS = sized(5, 1)
const IMPORT_ROWS = 300
const IMPORT_RUNS = sized(3, 1)

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const ms = (value) => `${value.toFixed(1)} ms`
const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`

function buildBundle() {
  const outDir = resolve(buildDir, 'data-bench')
  execFileSync('npx', ['vite', 'build', '--config', resolve(repoRoot, 'e2e', 'bench', 'data-bench.vite.config.mts')], {
    cwd: resolve(repoRoot, 'web'),
    env: { ...process.env, HALVEX_BENCH_OUT: outDir, VITE_CONFIG_NATIVE_IGNORE_WARNING: 'true' },
    stdio: ['ignore', 'ignore', 'inherit'],
  })
  return readFileSync(resolve(outDir, 'data-bench.js'), 'utf8')
}

/** A sales export: ids, ISO and day/month/year dates, codes, money with symbols and grouping, percentages, yes/no, quoted notes. */
function salesCsv(rows) {
  const regions = ['North', 'South', 'East', 'West', 'Central']
  const lines = ['id,order_date,customer,region,sku,amount,quantity,price,discount,paid,ship_date,note']
  for (let index = 0; index < rows; index++) {
    const day = String((index % 28) + 1).padStart(2, '0')
    const month = String((index % 12) + 1).padStart(2, '0')
    const amount = ((index * 7919) % 250_000) / 100 + 1000
    lines.push(
      [
        index + 1,
        `2024-${month}-${day}`,
        `CUST-${(index * 31) % 5000}`,
        regions[index % regions.length],
        `SKU-2024-${index % 300}`,
        `"$${amount.toLocaleString('en-US', { minimumFractionDigits: 2 })}"`,
        (index % 17) + 1,
        index % 50 === 0 ? `(${(index % 90) + 0.5})` : `€${(index % 90) + 0.5}`,
        `${index % 30}%`,
        index % 3 === 0 ? 'no' : 'yes',
        `${day}/${month}/2024`,
        index % 10 === 0 ? '"Monitor 27"" checked, ok"' : `note ${index % 1000}`,
      ].join(','),
    )
  }
  return `${lines.join('\n')}\n`
}

async function profileRuns(page) {
  await page.evaluate((rows) => {
    window.benchText = window.benchSalesCsv(rows)
  }, ROWS)
  const results = { ours: [], papa: [] }
  for (let run = 0; run < RUNS * 2; run++) {
    const which = run % 2 === 0 ? 'ours' : 'papa'
    results[which].push(
      await page.evaluate((name) => {
        window.gc()
        const before = performance.memory.usedJSHeapSize
        const started = performance.now()
        const profile = name === 'ours' ? window.halvexDataBench.ourProfile(window.benchText) : window.halvexDataBench.papaProfile(window.benchText)
        const elapsed = performance.now() - started
        const heap = performance.memory.usedJSHeapSize - before
        return { elapsed, heap, rows: profile.rowCount, fields: profile.fields.length }
      }, which),
    )
  }
  return results
}

async function importRuns(page) {
  const times = []
  for (let run = 0; run < IMPORT_RUNS; run++) {
    times.push(
      await page.evaluate(async ({ rows, run }) => {
        const lines = ['region,amount,day']
        for (let index = 0; index < rows; index++) lines.push(`R${index % 7},${index * 3.5},2024-01-${String((index % 28) + 1).padStart(2, '0')}`)
        const file = new File([`${lines.join('\n')}\n`], `bench-import-${run}.csv`, { type: 'text/csv' })
        const started = performance.now()
        const result = await window.halvexDataBench.importFileAsDataSource(file, false)
        if (result.storedRows !== rows) throw new Error(`stored ${result.storedRows} rows`)
        return performance.now() - started
      }, { rows: IMPORT_ROWS, run }),
    )
  }
  return times
}

const bundle = buildBundle()
const run = await openDemoPage({ browserArgs: ['--js-flags=--expose-gc', '--enable-precise-memory-info'] })
try {
  const { page } = run
  // The signed-in app's own origin: the import talks to the service with the page's session.
  await page.goto(`${run.service.url}/#/`)
  // Evaluated rather than added as a script tag: the page's content policy admits no inline script.
  await page.evaluate(`${bundle}\nwindow.benchSalesCsv = ${salesCsv.toString()};`)
  const { ours, papa } = await profileRuns(page)
  if (ours[0].rows !== ROWS || papa[0].rows !== ROWS || ours[0].fields !== 12 || papa[0].fields !== 12)
    throw new Error(`the two paths read different tables: ${JSON.stringify([ours[0], papa[0]])}`)
  const ourTime = median(ours.map((entry) => entry.elapsed))
  const papaTime = median(papa.map((entry) => entry.elapsed))
  const ourHeap = Math.max(...ours.map((entry) => entry.heap))
  const papaHeap = Math.max(...papa.map((entry) => entry.heap))
  console.log(
    `parse + profile of ${ROWS.toLocaleString('en-US')} rows x 12 columns in Chromium, median of ${RUNS} alternating runs: ours ${ms(ourTime)}, PapaParse + profile loop ${ms(papaTime)}, ${(papaTime / ourTime).toFixed(2)}x faster (goal >= 2x)`,
  )
  console.log(`JS heap grown over one run (largest of ${RUNS}): ours ${mb(ourHeap)}, PapaParse + profile loop ${mb(papaHeap)} (goal: no higher)`)
  const imports = await importRuns(page)
  console.log(`import of a ${IMPORT_ROWS}-row CSV into halvex-service (configuration + ${IMPORT_ROWS} records), median of ${IMPORT_RUNS}: ${ms(median(imports))}`)
} finally {
  await run.close()
}
