import { describe, expect, it } from 'vitest'
import {
  categoryLabel,
  dataChatPath,
  dataTabs,
  nameMatchingKey,
  deleteSourceQuestion,
  sourceDetailLine,
  visibleSources,
  withKnowledgeDocuments,
} from './data-page-rules'
import type { DataSource } from './integration-types'

function source(overrides: Partial<DataSource>): DataSource {
  return {
    id: 'src:integration:x',
    name: 'Source',
    category: 'connected',
    format: 'CUSTOM',
    structured: true,
    status: 'ready',
    recordCount: 0,
    aiFeedEnabled: true,
    integrationId: 'x',
    ...overrides,
  }
}

describe('nameMatchingKey', () => {
  it.each([
    ['Sales_Report-2024.pdf', 'sales report 2024'],
    ['sales report 2024', 'sales report 2024'],
    ['  Q1 -- budget__v2 .xlsx', 'q1 budget v2'],
    ['archive.tar.gz', 'archive.tar'],
    ['.pdf', ''],
  ])('%s → %s', (name, key) => expect(nameMatchingKey(name)).toBe(key))
})

describe('withKnowledgeDocuments', () => {
  const catalogue = [
    source({ id: 'f1', name: 'sales report 2024', category: 'file', format: 'CSV', recordCount: 300 }),
    source({ id: 'f2', name: 'Sales_Report 2024', category: 'file' }),
    source({ id: 'c1', name: 'Orders', category: 'connected' }),
  ]

  it('pairs a document with the first file of the same key and lists the others after the catalogue', () => {
    const sources = withKnowledgeDocuments(catalogue, [
      {
        name: 'Policies',
        documents: [
          { id: 'd1', name: 'Sales_Report-2024.pdf', indexing_status: 'completed' },
          { id: 'd2', name: 'README', indexing_status: '' },
          { id: 'd3', name: '' },
          { id: 'd4', name: 'orders.' },
        ],
      },
    ])
    expect(sources.map((entry) => entry.id)).toEqual(['f1', 'f2', 'c1', 'src:knowledge:d2', 'src:knowledge:d3', 'src:knowledge:d4'])
    expect(sources[0].aiKnowledge).toBe(true)
    expect(sources[1].aiKnowledge).toBeUndefined()
    expect(catalogue[0].aiKnowledge).toBeUndefined()
    expect(sources[3]).toEqual({
      id: 'src:knowledge:d2',
      name: 'README',
      category: 'knowledge',
      format: 'README',
      structured: false,
      status: 'ready',
      recordCount: 0,
      aiFeedEnabled: true,
      aiKnowledge: true,
      integrationId: 'd2',
      dataType: 'Policies',
    })
    expect(sources[4]).toMatchObject({ name: 'Untitled document', format: 'DOCUMENT' })
    expect(sources[5]).toMatchObject({ name: 'orders.', format: 'DOCUMENT' })
  })
})

describe('tabs and rows', () => {
  const sources = [
    source({ id: 'a', name: 'Sales.csv', category: 'file', recordCount: 10 }),
    source({ id: 'b', name: 'Empty file', category: 'file' }),
    source({ id: 'c', name: 'Orders API', category: 'connected', recordCount: 3 }),
    source({ id: 'd', name: 'int9', category: 'dataset', recordCount: 2 }),
    source({ id: 'e', name: 'Handbook', category: 'knowledge' }),
  ]

  it('counts each tab, the datasets tab by stored records whatever the category', () => {
    expect(dataTabs(sources).map((tab) => tab.label)).toEqual([
      'All (5)',
      'Files (2)',
      'Connected (1)',
      'Datasets (3)',
      'Knowledge (1)',
    ])
    expect(visibleSources(sources, 'datasets', '').map((entry) => entry.id)).toEqual(['a', 'c', 'd'])
  })

  it('searches names case-insensitively, ignoring surrounding spaces', () => {
    expect(visibleSources(sources, 'all', '  ORDERS ').map((entry) => entry.id)).toEqual(['c'])
    expect(visibleSources(sources, 'files', 'orders')).toEqual([])
  })

  it.each([
    ['file', 'File'],
    ['knowledge', 'Knowledge'],
    ['sheet', 'sheet'],
  ])('category %s shows %s', (category, label) => expect(categoryLabel(category)).toBe(label))

  it('describes a source with its record count and sync date', () => {
    expect(sourceDetailLine(source({ category: 'file', format: 'CSV', recordCount: 1234 }))).toBe(
      `File · CSV · ${(1234).toLocaleString()} records`,
    )
    const synced = source({ lastSyncedAt: '2026-01-02T03:04:05Z' })
    expect(sourceDetailLine(synced)).toBe(
      `Connected · CUSTOM · 0 records · synced ${new Date('2026-01-02T03:04:05Z').toLocaleDateString()}`,
    )
  })

  it("shows a kept source's true rows, columns and last import, and names its size before a delete", () => {
    const dataset = { id: 'f', name: 'sales', type: 'csv', rows: 50_000, columns: [{ name: 'a', kind: 'text' as const }], importedAt: '2026-12-15T10:00:00Z', kept: true }
    const file = source({ name: 'sales', category: 'file', format: 'CSV', recordCount: 301, dataset })
    expect(sourceDetailLine(file)).toBe(`File · CSV · ${(50_000).toLocaleString()} rows · 1 column · imported ${new Date('2026-12-15T10:00:00Z').toLocaleDateString()}`)
    expect(deleteSourceQuestion(file)).toBe(`Delete sales? Its ${(50_000).toLocaleString()} rows will be removed.`)
    expect(sourceDetailLine(source({ dataset: { ...dataset, columns: [], importedAt: '' } }))).toBe(`Connected · CUSTOM · ${(50_000).toLocaleString()} rows`)
  })
})

describe('dataChatPath', () => {
  it.each([
    [[], undefined, 'Help me add or connect a data source. Ask what kind of data I have and guide me through the next step in chat.'],
    [['a.csv', 'b.xlsx'], undefined, 'Summarise a.csv, b.xlsx and highlight what stands out. Do not print the dataset.'],
    [[], 'What is in X?', 'What is in X?'],
  ])('%j %s', (names, question, text) => expect(dataChatPath(names, question)).toBe(`/?q=${encodeURIComponent(text)}`))
})
