import { render, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { answerQueryOf, evidenceLines, type AnswerQuery } from './answer-query'
import { sentLine, sentToModelOf } from './model-evidence'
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
    ['a query a model planned', { ...base, understoodBy: 'llama3' }, { 'Understood by': 'llama3', Dataset: 'sales_orders' }],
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

describe('what was sent to a model', () => {
  const sent = { host: '127.0.0.1:11434', model: 'llama3', question: 'q', columnNames: 9, sampleValues: 34, lastQuery: null }

  it.each<[string, unknown, string | null]>([
    ['a first question', sent, 'Sent to 127.0.0.1:11434 (llama3): your question, 9 column names, 34 sample values'],
    ['one of each', { ...sent, columnNames: 1, sampleValues: 1 }, 'Sent to 127.0.0.1:11434 (llama3): your question, 1 column name, 1 sample value'],
    [
      'a follow-up',
      { ...sent, lastQuery: { dataset: 'sales_orders' } },
      "Sent to 127.0.0.1:11434 (llama3): your question, 9 column names, 34 sample values, the conversation's last query",
    ],
    ['a record without its counts', { host: 'h', model: 'm' }, null],
  ])('says it for %s', (_name, record, expected) => {
    const read = sentToModelOf({ sentToModel: record })
    expect(read ? sentLine(read) : null).toBe(expected)
  })

  it('names the model and the sent data under a planned answer only', () => {
    const planned = { query: { ...base, understoodBy: 'llama3' }, sentToModel: sent }
    const { rerender } = render(<QueryEvidence richResponse={planned} />)
    expect(screen.getByText('Understood by')).toBeInTheDocument()
    expect(screen.getByText('llama3')).toBeInTheDocument()
    expect(screen.getByText('Sent to 127.0.0.1:11434 (llama3): your question, 9 column names, 34 sample values')).toBeInTheDocument()
    rerender(<QueryEvidence richResponse={{ query: base }} />)
    expect(screen.queryByText(/Understood by|Sent to/)).toBeNull()
  })
})
