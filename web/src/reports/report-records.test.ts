import { describe, expect, it } from 'vitest'
import { mergeReports, reportExcerpt, reportFileName, reportFromDocument } from './report-records'

describe('reportFileName', () => {
  it.each([
    ['Q3 Sales & Margin (Final)', 'q3-sales-margin-final.md'],
    ['!!! ???', 'report.md'],
    ['', 'report.md'],
    ['--Über Report--', 'ber-report.md'],
  ])('%s → %s', (title, name) => expect(reportFileName(title)).toBe(name))
})

describe('reportExcerpt', () => {
  it('drops the Markdown marks, collapses white space and keeps 220 characters', () => {
    expect(reportExcerpt('# Title\n\n> **bold** `code` | a-b')).toBe('Title bold code a b')
    expect(reportExcerpt('x '.repeat(300))).toHaveLength(220)
  })

  it.each([
    ['_Period: Q3_ revenue rose', 'Period: Q3 revenue rose'],
    ['__Strong__ and _sales_orders_ stay readable', 'Strong and sales_orders stay readable'],
    ['Rows of sales_orders and order_items', 'Rows of sales_orders and order_items'],
  ])('drops emphasis underscores from %j', (content, excerpt) => expect(reportExcerpt(content)).toBe(excerpt))
})

describe('reports from the server and the legacy store', () => {
  it('converts a document, falling back to its own fields when it has no report_json', () => {
    const report = reportFromDocument({ id: 7, title: 'Own', summary: 'Inline summary', created_at: '2026-01-02T00:00:00Z' })
    expect(report).toMatchObject({ id: '7', title: 'Own', period: '', createdAt: '2026-01-02T00:00:00Z' })
    expect(report.content).toBe('# Own\n\n__\n\nInline summary')
    expect(reportFromDocument({}, () => 'now')).toMatchObject({ title: 'Halvex report', createdAt: 'now' })
  })

  it('lets a listed report win over a legacy entry of the same id and sorts newest first', () => {
    const merged = mergeReports(
      [
        { $id: 'a', title: 'Listed A', report_json: '{}', created_at: '2026-01-01T00:00:00Z' },
        { $id: 'b', title: 'Listed B', reportJson: {}, createdAt: '2026-03-01T00:00:00Z' },
      ],
      [
        { id: 'a', title: 'Legacy A', content: 'old', createdAt: '2026-05-01T00:00:00Z' },
        { id: 3, title: 'Legacy 3', content: 'kept', createdAt: '2026-02-01T00:00:00Z' },
      ],
    )
    expect(merged.map((report) => [report.title, report.legacy ?? false])).toEqual([
      ['Listed B', false],
      ['Legacy 3', true],
      ['Listed A', false],
    ])
    expect(merged[1].id).toBe('3')
  })
})
