// The modules the data benchmark runs in Chromium: our CSV reader and profiler, PapaParse with a
// plain profile loop as the baseline, and the file import.
import Papa from 'papaparse'
import { detectDelimiter, parseCsv } from '../../web/src/data/csv'
import { profileTable } from '../../web/src/data/dataset-profile'
import { importFileAsDataSource } from '../../web/src/data/file-import'
import { headersOf } from '../../web/src/data/tabular-file'

/** Our path from CSV text to a profile, as `profileFile` takes it once the file is read. */
function ourProfile(text: string) {
  const rows = parseCsv(text, detectDelimiter(text))
  return profileTable('bench', { headers: headersOf(rows[0]), cells: rows.slice(1) })
}

const NUMBER_NOISE = /[(),\s$€£¥%]/g
const PLAIN_NUMBER = /^-?\d+(\.\d+)?$/
const BOOLEAN = /^(true|false|yes|no)$/i

/** The baseline: PapaParse, then a straightforward loop computing the same profile figures. */
function papaProfile(text: string) {
  const parsed = Papa.parse<string[]>(text, { skipEmptyLines: 'greedy' })
  const [headers, ...rows] = parsed.data
  const fields = headers.map((name, column) => {
    const values: string[] = []
    let missing = 0
    for (const row of rows) {
      const value = (row[column] ?? '').trim()
      if (value === '') missing += 1
      else values.push(value)
    }
    const toNumber = (value: string) => {
      const cleaned = value.replace(NUMBER_NOISE, '')
      if (!PLAIN_NUMBER.test(cleaned)) return NaN
      const number = Number(cleaned)
      return value.startsWith('(') && value.endsWith(')') ? -Math.abs(number) : number
    }
    const isDate = (value: string) => (value.includes('-') || value.includes('/')) && !PLAIN_NUMBER.test(value) && !Number.isNaN(Date.parse(value))
    const sample = values.slice(0, 500)
    const share = (test: (value: string) => boolean) => sample.filter(test).length / Math.max(sample.length, 1)
    const kind =
      share((value) => !Number.isNaN(toNumber(value))) >= 0.9 ? 'number' : share(isDate) >= 0.9 ? 'date' : share((value) => BOOLEAN.test(value)) >= 0.9 ? 'boolean' : 'text'
    const counts = new Map<string, number>()
    for (const value of values.slice(0, 10_000)) counts.set(value, (counts.get(value) ?? 0) + 1)
    const top = [...counts].sort((a, b) => b[1] - a[1]).slice(0, 5)
    const figures: Record<string, unknown> = {}
    if (kind === 'number') {
      const numbers = values.map(toNumber).filter((number) => !Number.isNaN(number))
      const sum = numbers.reduce((total, number) => total + number, 0)
      Object.assign(figures, { min: Math.min(...numbers.slice(0, 50_000)), max: Math.max(...numbers.slice(0, 50_000)), sum, mean: sum / numbers.length })
    }
    if (kind === 'date') {
      const times = values.map((value) => Date.parse(value)).filter((time) => !Number.isNaN(time))
      Object.assign(figures, { first: times.reduce((a, b) => Math.min(a, b), Infinity), last: times.reduce((a, b) => Math.max(a, b), -Infinity) })
    }
    return { name, kind, distinct: counts.size, missing, top, ...figures }
  })
  return { rowCount: rows.length, headers, fields }
}

Object.assign(globalThis, { halvexDataBench: { ourProfile, papaProfile, importFileAsDataSource } })
