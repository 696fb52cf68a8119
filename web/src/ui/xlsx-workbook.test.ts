import { read, utils } from '@e965/xlsx'
import { describe, expect, it } from 'vitest'
import { sheetNames, xlsxWorkbook } from './xlsx-workbook'

describe('xlsxWorkbook', () => {
  it('writes a header row, numbers as numbers, dates as dates and formula-like text as text', async () => {
    const bytes = await xlsxWorkbook([
      {
        name: 'Orders by month',
        columns: ['month', 'Total amount', 'records', 'note'],
        rows: [
          ['January 2026', '1,234.50', 12, '=HYPERLINK("http://evil.example","x")'],
          ['2026-02-14', '-45', -3, '+1+2'],
          ['2026-03-01T10:30:00Z', '12.5%', '007', '@SUM(A1)'],
          ['', null, '-', '-2+3'],
        ],
      },
    ])
    const book = read(bytes, { type: 'array', cellNF: true, cellDates: true, UTC: true })
    expect(book.SheetNames).toEqual(['Orders by month'])
    const sheet = book.Sheets['Orders by month']
    const cell = (address: string) => sheet[address] as { t: string; v: unknown; z?: string } | undefined
    expect(utils.sheet_to_json<unknown[]>(sheet, { header: 1 })[0]).toEqual(['month', 'Total amount', 'records', 'note'])

    expect(cell('A2')).toMatchObject({ t: 'd', z: 'mmmm yyyy' })
    expect((cell('A2')?.v as Date).toISOString()).toBe('2026-01-01T00:00:00.000Z')
    expect((cell('A3')?.v as Date).toISOString()).toBe('2026-02-14T00:00:00.000Z')
    expect((cell('A4')?.v as Date).toISOString()).toBe('2026-03-01T10:30:00.000Z')
    expect(cell('B2')).toMatchObject({ t: 'n', v: 1234.5, z: '#,##0.00' })
    expect(cell('B3')).toMatchObject({ t: 'n', v: -45 })
    expect(cell('B4')).toMatchObject({ t: 'n', v: 0.125, z: '0.0%' })
    expect(cell('C2')).toMatchObject({ t: 'n', v: 12 })
    expect(cell('C3')).toMatchObject({ t: 'n', v: -3 })
    expect(cell('C4')).toMatchObject({ t: 's', v: '007' })
    expect(cell('C5')).toMatchObject({ t: 's', v: '-' })
    for (const [address, text] of [['D2', '=HYPERLINK("http://evil.example","x")'], ['D3', '+1+2'], ['D4', '@SUM(A1)'], ['D5', '-2+3']]) {
      expect(cell(address)).toMatchObject({ t: 's', v: text })
      expect(sheet[address]).not.toHaveProperty('f')
    }
    expect(cell('A5')).toBeUndefined()
    expect(cell('B5')).toBeUndefined()
    expect(sheet['!ref']).toBe('A1:D5')
  })

  it('names every sheet as spreadsheets accept, each once', () => {
    expect(sheetNames(['Sales: Q1/Q2 [draft]', 'x'.repeat(40), 'x'.repeat(40), '', 'SHEET'])).toEqual([
      'Sales Q1 Q2 draft',
      'x'.repeat(31),
      `${'x'.repeat(27)} (2)`,
      'Sheet',
      'SHEET (2)',
    ])
  })
})
