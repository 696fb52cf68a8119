import { describe, expect, it } from 'vitest'
import { encodeRowBatch } from './row-batch-body'

const decoded = (body: Uint8Array) => JSON.parse(new TextDecoder().decode(body)) as { rows: string[][] }

describe('encodeRowBatch', () => {
  it('sends a batch as one body when it fits, with text that needs escaping and more than one byte', () => {
    const rows = [
      ['Zoë', 'say "hi"', 'a\nb'],
      ['', '\\', '€'],
    ]
    const [batch, ...more] = encodeRowBatch(rows)
    expect(more).toEqual([])
    expect(batch.rows).toBe(2)
    expect(decoded(batch.body)).toEqual({ rows })
  })

  it('splits a batch whose body would pass the bound into bodies that fit, keeping the rows in order', () => {
    const rows = Array.from({ length: 9 }, (_, index) => [`${index}`, 'ü'.repeat(40)])
    const batches = encodeRowBatch(rows, 300)
    expect(batches.length).toBeGreaterThan(1)
    expect(batches.every((batch) => batch.body.byteLength <= 300)).toBe(true)
    expect(batches.map((batch) => batch.rows)).toEqual(batches.map((batch) => decoded(batch.body).rows.length))
    expect(batches.flatMap((batch) => decoded(batch.body).rows)).toEqual(rows)
  })

  it('sends a single row larger than the bound as it is, for the service to refuse', () => {
    const rows = [['x'.repeat(500)]]
    const [batch, ...more] = encodeRowBatch(rows, 300)
    expect(more).toEqual([])
    expect(decoded(batch.body).rows).toEqual(rows)
  })
})
