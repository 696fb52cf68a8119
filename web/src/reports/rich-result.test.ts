import { describe, expect, it } from 'vitest'
import { chartBars, groupRichResult, hasRichContent, isRawRecordChart, isRawRecordTable, noteItems } from './rich-result'

describe('groupRichResult', () => {
  it('keeps 8 metrics, 4 notes without the import summaries, and the charts and tables that are not raw records', () => {
    const components = [
      ...Array.from({ length: 10 }, (_, i) => ({ type: 'metric', title: `m${i}` })),
      { type: 'text', content: 'Imported: all 300 rows stored.' },
      { type: 'status', message: 'TRUNCATED. Showing 50 of 900' },
      ...Array.from({ length: 5 }, (_, i) => ({ type: 'alert', description: `note ${i}` })),
      { type: 'chart', data: [{ label: 'Row 1', value: 1 }] },
      { type: 'chart', data: [{ label: 'North', value: 1 }] },
      { type: 'table', columns: ['Label', 'Raw_Data'], rows: [] },
      { type: 'table', columns: ['region'], rows: [{ region: 'North' }] },
      'not an object',
    ]
    const groups = groupRichResult({ components })
    expect(groups.metrics.map((m) => m.title)).toEqual(['m0', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7'])
    expect(groups.notes.map((n) => n.description)).toEqual(['note 0', 'note 1', 'note 2', 'note 3'])
    expect(groups.charts).toHaveLength(1)
    expect(groups.tables).toEqual([{ type: 'table', columns: ['region'], rows: [{ region: 'North' }] }])
  })

  it('has nothing to show for a result whose only table holds raw records', () => {
    expect(hasRichContent(groupRichResult({ components: [{ type: 'table', columns: ['Label', 'Raw_Data'], rows: [] }] }))).toBe(false)
    expect(hasRichContent(groupRichResult({}))).toBe(false)
  })
})

describe('raw-record detection', () => {
  const rows = (count: number, label: (i: number) => string) => Array.from({ length: count }, (_, i) => ({ label: label(i) }))
  it.each([
    ['a raw column name in any case', { columns: ['Total Rows'], rows: [] }, true],
    ['more than 50 rows', { columns: ['x'], rows: rows(51, (i) => `v${i}`) }, true],
    ['50 rows of values', { columns: ['x'], rows: rows(50, (i) => `v${i}`) }, false],
    ['every label names a row', { columns: ['x'], rows: [{ Label: 'ROW 1' }, { name: 'row  22' }] }, true],
    ['one label is a value', { columns: ['x'], rows: [{ label: 'Row 1' }, { label: 'North' }] }, false],
    ['no rows', { columns: ['x'], rows: [] }, false],
  ])('table: %s', (_name, table, raw) => expect(isRawRecordTable(table)).toBe(raw))

  it.each([
    ['row labels', [{ label: 'Row 1' }, { name: 'row 2' }, { x: 'Row 3' }], true],
    ['a value label', [{ label: 'Row 1' }, { label: 'March' }], false],
    ['no points', [], false],
  ])('chart: %s', (_name, data, raw) => expect(isRawRecordChart({ data })).toBe(raw))
})

describe('chartBars', () => {
  it('shows 12 of 20 points, the largest at full length and a zero at 2 percent', () => {
    const data = Array.from({ length: 20 }, (_, i) => ({ label: `p${i}`, value: i === 3 ? 50 : i === 0 ? 0 : 10 }))
    const bars = chartBars({ data })
    expect(bars).toHaveLength(12)
    expect(bars[3].percent).toBe(100)
    expect(bars[0].percent).toBe(2)
    expect(bars[1].percent).toBe(20)
  })

  it.each([
    [{ name: 'n', count: '4' }, { label: 'n', value: 4 }],
    [{ x: 'x', y: 2 }, { label: 'x', value: 2 }],
    [{ date: '2026-01', value: 'n/a' }, { label: '2026-01', value: 0 }],
    [{}, { label: 'Item 1', value: 0 }],
  ])('reads %j', (point, expected) => expect(chartBars({ data: [point] })[0]).toMatchObject(expected))

  it('scales against at least 1 so that small values are not stretched', () => {
    expect(chartBars({ data: [{ value: 0.5 }] })[0].percent).toBe(50)
  })
})

it('joins note items as label: value', () => {
  expect(noteItems({ items: [{ label: 'API', status: 'up' }, { name: 'DB', value: 3 }] })).toBe('API: up · DB: 3')
})
