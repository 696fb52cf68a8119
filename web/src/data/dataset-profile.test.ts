import { describe, expect, it } from 'vitest'
import { profileFile, profileTable, TableProfiler } from './dataset-profile'
import { isDateValue, parseNumberValue } from './value-tests'

const column = (name: string, values: string[]) => profileTable('t', { headers: [name], cells: values.map((value) => [value]) }).fields[0]

describe('value tests', () => {
  it.each([
    ['(1,200.50)', -1200.5],
    ['$300', 300],
    ['45%', 45],
    ['€ 1 234,5', 12345],
    ['-5', -5],
    ['(-7)', -7],
    ['£0.25', 0.25],
    ['12.', NaN],
    ['.5', NaN],
    ['1-2', NaN],
    ['1.2.3', NaN],
    ['abc', NaN],
    ['', NaN],
  ])('%j reads as %d', (text, number) => {
    expect(parseNumberValue(text)).toBe(number)
  })

  it.each([
    ['2024-01-05', true],
    ['2024-01-05T10:30', true],
    ['2024-01-05 10:30:15.250+02:00', true],
    ['2024-01-05T10:30:00Z', true],
    ['5/1/2024', true],
    ['31/12/2024', true],
    ['12/31/2024', false],
    ['2024-02-30', false],
    ['2024-13-01', false],
    ['SKU-2024', false],
    ['x-1', false],
    ['ORD-1001', false],
    ['-5', false],
    ['2024', false],
    ['', false],
  ])('%j is a date: %s', (text, expected) => {
    expect(isDateValue(text)).toBe(expected)
  })
})

describe('field profiles', () => {
  it('reads accounting negatives, currencies and percentages as numbers', () => {
    expect(column('amount', ['(1,200.50)', '$300', '45%', '12'])).toMatchObject({ kind: 'number', min: -1200.5, max: 300, sum: -843.5, mean: -843.5 / 4 })
  })

  it.each([
    ['9 of 10 numbers', [...Array(9).fill('1'), 'x'], 'number'],
    ['8 of 10 numbers', [...Array(8).fill('1'), 'x', 'y'], 'text'],
    ['booleans', ['Yes', 'no', 'TRUE', 'false'], 'boolean'],
    ['product codes stay text', ['SKU-2024', 'x-1', 'ORD-1001', 'A-7'], 'text'],
    ['day/month/year dates', ['01/02/2024', '15/03/2024'], 'date'],
  ])('%s gives %s', (_name, values, kind) => {
    expect(column('c', values).kind).toBe(kind)
  })

  it('profiles a date column with an empty cell: earliest and latest text, missing count', () => {
    expect(column('day', ['2024-03-01', '', '2024-01-05', '2024-12-31', '2024-01-05'])).toMatchObject({
      kind: 'date',
      missing: 1,
      first: '2024-01-05',
      last: '2024-12-31',
      distinct: 3,
    })
  })

  it('profiles an empty column as text without top values', () => {
    expect(column('empty', ['', ' ', ''])).toEqual({ name: 'empty', kind: 'text', distinct: 0, missing: 3, top: [] })
  })

  it('keeps the five most frequent values, ties in first-appearance order, cut to 60 characters', () => {
    const long = 'L'.repeat(80)
    const field = column('c', ['b', 'a', long, 'a', 'c', 'd', 'e', 'f', long])
    expect(field.top).toEqual([
      { value: 'a', count: 2 },
      { value: 'L'.repeat(60), count: 2 },
      { value: 'b', count: 1 },
      { value: 'c', count: 1 },
      { value: 'd', count: 1 },
    ])
    expect(field.distinct).toBe(7)
  })

  it('profiles a CSV file with its source name, row count and a clipped preview', async () => {
    const text = `id,note\n${Array.from({ length: 7 }, (_, index) => `${index},${'n'.repeat(index === 0 ? 70 : 3)}`).join('\n')}\n`
    const profile = await profileFile(new File([text], 'Report.final.csv', { type: 'text/csv' }))
    expect(profile).toMatchObject({ sourceName: 'Report.final', rowCount: 7, headers: ['id', 'note'] })
    expect(profile.preview).toHaveLength(5)
    expect(profile.preview[0].note).toBe(`${'n'.repeat(60)}…`)
    expect(profile.fields[0]).toMatchObject({ kind: 'number', min: 0, max: 6, sum: 21 })
  })

  it('gives the same profile whether the rows arrive at once or in pieces', () => {
    // 600 rows: the kind is decided after 500 non-empty values, inside the second piece.
    const cells = Array.from({ length: 600 }, (_, index) => [
      index % 7 === 0 ? '' : String(index),
      index < 480 ? '2024-01-05' : `2024-02-${String((index % 28) + 1).padStart(2, '0')}`,
      index % 3 === 0 ? 'yes' : 'no',
      `name ${index % 11}`,
    ])
    const headers = ['amount', 'day', 'flag', 'name']
    const whole = profileTable('t', { headers, cells })
    const pieces = new TableProfiler(headers)
    for (const size of [1, 7, 300, 292]) pieces.addRows(cells.splice(0, size))
    expect(pieces.result('t')).toEqual(whole)
    expect(whole.rowCount).toBe(600)
    expect(whole.fields.map((field) => field.kind)).toEqual(['number', 'date', 'boolean', 'text'])
  })
})
