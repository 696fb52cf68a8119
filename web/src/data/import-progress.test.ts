import { describe, expect, it } from 'vitest'
import { doneShare, progressText, type ImportProgress } from './import-progress'

const at = (done: number, total: number, elapsedMs: number): ImportProgress => ({ fileName: 'f.csv', done, total, startedAt: 1000, now: 1000 + elapsedMs })

describe('import progress', () => {
  it.each([
    ['nothing sent yet', at(0, 50_000, 0), `0 of ${(50_000).toLocaleString()} rows · 0 rows/s · estimating time left`, 0],
    ['a rate known', at(10_000, 50_000, 2000), `${(10_000).toLocaleString()} of ${(50_000).toLocaleString()} rows · ${(5000).toLocaleString()} rows/s · about 8 s left`, 0.2],
    ['minutes left', at(1000, 1_000_000, 1000), `${(1000).toLocaleString()} of ${(1_000_000).toLocaleString()} rows · ${(1000).toLocaleString()} rows/s · about 17 min left`, 0.001],
    ['the last rows sent', at(50_000, 50_000, 9000), `${(50_000).toLocaleString()} of ${(50_000).toLocaleString()} rows · ${(5556).toLocaleString()} rows/s · almost done`, 1],
  ])('%s', (_name, progress, text, share) => {
    expect(progressText(progress)).toBe(text)
    expect(doneShare(progress)).toBeCloseTo(share)
  })
})
