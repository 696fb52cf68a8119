import { describe, expect, it } from 'vitest'
import { inertCellText, sheetCell } from './spreadsheet-cells'
import { tableToCsv, tableToTsv } from './table-export'

describe('sheetCell', () => {
  it.each([
    ['1,234', { kind: 'number', value: 1234, format: '#,##0' }],
    ['0.5', { kind: 'number', value: 0.5, format: '0.0' }],
    ['-7', { kind: 'number', value: -7 }],
    ['1234567890123456', { kind: 'text', value: '1234567890123456' }],
    ['00123', { kind: 'text', value: '00123' }],
    ['1,23', { kind: 'text', value: '1,23' }],
    ['2026-02-30', { kind: 'text', value: '2026-02-30' }],
    ['2026-01', { kind: 'date', serial: 46023, format: 'yyyy-mm' }],
    ['1900-03-01', { kind: 'date', serial: 61, format: 'yyyy-mm-dd' }],
    [' North ', { kind: 'text', value: 'North' }],
    [true, { kind: 'text', value: 'true' }],
    [{ a: 1 }, { kind: 'text', value: '{"a":1}' }],
    [Number.NaN, { kind: 'text', value: 'NaN' }],
    ['', { kind: 'empty' }],
  ])('%j → %j', (cell, expected) => expect(sheetCell(cell)).toEqual(expected))
})

describe('formula-like cells in CSV and tab-separated text', () => {
  it.each([
    ['=1+1', "'=1+1"],
    ['+1', "'+1"],
    ['-1+1', "'-1+1"],
    ['@cmd', "'@cmd"],
    ['-12.5', '-12.5'],
    ['-1,234', '-1,234'],
    ['a=b', 'a=b'],
  ])('%s → %s', (text, inert) => expect(inertCellText(text)).toBe(inert))

  it('keeps such cells as text in both forms, quoting after the mark', () => {
    const table = { columns: ['=title', 'n'], rows: [['=HYPERLINK("x","y")', '-3'], ['\tindent', '@A1']] }
    expect(tableToCsv(table)).toBe(`'=title,n\r\n"'=HYPERLINK(""x"",""y"")",-3\r\n'\tindent,'@A1\r\n`)
    expect(tableToTsv(table)).toBe("'=title\tn\n'=HYPERLINK(\"x\",\"y\")\t-3\n indent\t'@A1")
  })
})
