import { render, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { answerQueryOf, evidenceLines, type AnswerQuery } from './answer-query'
import { QueryEvidence } from './QueryEvidence'

const base: AnswerQuery = { dataset: 'sales_orders', measure: 'count', records: { used: 16, stored: 257, total: 257 } }

describe('evidenceLines', () => {
  it.each<[string, AnswerQuery, Record<string, string>]>([
    ['a plain count', base, { Measure: 'Number of records', Filters: 'none', Period: 'all dates', 'Records used': '16 of 257' }],
    [
      'filters of every kind',
      {
        ...base,
        filters: [
          { column: 'region', op: 'is_empty' },
          { column: 'status', op: 'not_one_of', values: ['Cancelled', 'Refunded'] },
          { column: 'amount', op: 'between', numbers: [100, 200] },
        ],
      },
      { Filters: 'region is empty; status is not Cancelled or Refunded; amount from 100 to 200' },
    ],
    [
      'a total by month over a period',
      { ...base, measure: 'sum', measureColumn: 'amount', grain: 'month', dateColumn: 'order_date', period: { label: 'Q1 2026' } },
      { Measure: 'Total of amount', Period: 'Q1 2026 (by order date)', Grouping: 'by month' },
    ],
    ['a ranking', { ...base, groupBy: 'customer', limit: 3 }, { Grouping: 'by customer, top 3' }],
    ['a partial dataset', { ...base, records: { used: 300, stored: 300, total: 1000 } }, { 'Records used': '300 of 300 (only the first 300 of 1000 rows are stored)' }],
  ])('describes %s', (_name, query, expected) => {
    const lines = Object.fromEntries(evidenceLines(query).map((line) => [line.label, line.value]))
    expect(lines).toMatchObject(expected)
  })

  it('reads the query only from a structured result that has one', () => {
    expect(answerQueryOf(null)).toBeNull()
    expect(answerQueryOf({ title: 'Plan' })).toBeNull()
    expect(answerQueryOf({ query: { dataset: 1, measure: 'count' } })).toBeNull()
    expect(answerQueryOf({ query: base })).toEqual(base)
  })
})

describe('QueryEvidence', () => {
  it('shows the disclosure under answers that carry their query, and nothing otherwise', () => {
    const { container, rerender } = render(<QueryEvidence richResponse={{ query: { ...base, filters: [{ column: 'region', op: 'is_empty' }] } }} />)
    expect(screen.getByText('How this was computed')).toBeInTheDocument()
    expect(screen.getByText('region is empty')).toBeInTheDocument()
    expect(screen.getByText('sales_orders')).toBeInTheDocument()
    rerender(<QueryEvidence richResponse={{ title: 'Plan and usage' }} />)
    expect(container).toBeEmptyDOMElement()
  })
})
