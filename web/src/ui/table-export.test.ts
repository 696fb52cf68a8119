import { describe, expect, it } from 'vitest'
import { tableDataFromTree } from './hast-table'
import { tableToCsv, tableToTsv } from './table-export'

const table = { columns: ['name', 'note'], rows: [['Acme, Inc.', 'said "hi"'], ['tab\there', 'two\nlines']] }

describe('table export', () => {
  it('copies tab-separated lines with tabs and line breaks inside cells turned into spaces', () => {
    expect(tableToTsv(table)).toBe('name\tnote\nAcme, Inc.\tsaid "hi"\ntab here\ttwo lines')
  })

  it('writes CSV with quoted commas, doubled quotes and kept line breaks', () => {
    expect(tableToCsv(table)).toBe('name,note\r\n"Acme, Inc.","said ""hi"""\r\ntab\there,"two\nlines"\r\n')
  })

  it('reads a rendered Markdown table from its syntax tree', () => {
    const cell = (tagName: string, value: string) => ({ type: 'element', tagName, children: [{ type: 'text', value }] })
    const tree = {
      type: 'element',
      tagName: 'table',
      children: [
        { type: 'element', tagName: 'thead', children: [{ type: 'element', tagName: 'tr', children: [cell('th', 'a'), cell('th', 'b')] }] },
        {
          type: 'element',
          tagName: 'tbody',
          children: [{ type: 'element', tagName: 'tr', children: [cell('td', ' 1 '), { type: 'element', tagName: 'td', children: [cell('strong', 'x')] }] }],
        },
      ],
    }
    expect(tableDataFromTree(tree)).toEqual({ columns: ['a', 'b'], rows: [['1', 'x']] })
  })
})
