import { isRecord } from './json-fields'

/** One condition of an answer's query, columns by name. */
export interface AnswerQueryFilter {
  column: string
  op: string
  values?: string[]
  numbers?: number[]
}

/** A span of time of an answer's query (UTC milliseconds, end exclusive). */
export interface AnswerQueryPeriod {
  label: string
  start?: number
  end?: number
}

/**
 * The query an answer's figures were computed from: the `query` member of its structured result.
 * Clients that do not know it ignore it.
 */
export interface AnswerQuery {
  dataset: string
  measure: string
  measureColumn?: string | null
  filters?: AnswerQueryFilter[]
  dateColumn?: string | null
  period?: AnswerQueryPeriod | null
  groupBy?: string | null
  grain?: string
  limit?: number
  ascending?: boolean
  compare?: boolean
  comparePeriod?: AnswerQueryPeriod | null
  interpretation?: string
  /** The language model that planned the query; absent when the analyst read the question itself. */
  understoodBy?: string
  records?: { used?: number; stored?: number; total?: number }
}

/** One line of the "How this was computed" disclosure. */
export interface EvidenceLine {
  label: string
  value: string
}

const MEASURES: Record<string, string> = {
  count: 'Number of records',
  count_distinct: 'Number of different values of',
  sum: 'Total of',
  average: 'Average of',
  minimum: 'Lowest',
  maximum: 'Highest',
  share: 'Share of',
  largest_record: 'Largest records by',
  smallest_record: 'Smallest records by',
  latest_records: 'Most recent records',
}

const OPERATORS: Record<string, (filter: AnswerQueryFilter) => string> = {
  equals: (f) => `is ${listOf(f.values, 'or')}`,
  one_of: (f) => `is ${listOf(f.values, 'or')}`,
  not_equals: (f) => `is not ${listOf(f.values, 'or')}`,
  not_one_of: (f) => `is not ${listOf(f.values, 'or')}`,
  greater: (f) => `over ${listOf(f.numbers)}`,
  less: (f) => `under ${listOf(f.numbers)}`,
  at_least: (f) => `at least ${listOf(f.numbers)}`,
  at_most: (f) => `at most ${listOf(f.numbers)}`,
  between: (f) => (f.numbers?.[0] === f.numbers?.[1] ? `exactly ${f.numbers?.[0] ?? ''}` : `from ${listOf(f.numbers, 'to')}`),
  contains: (f) => `contains "${listOf(f.values)}"`,
  is_empty: () => 'is empty',
  is_not_empty: () => 'is filled in',
}

function listOf(items: readonly (string | number)[] | undefined, joiner = 'and'): string {
  return (items ?? []).map(String).join(` ${joiner} `)
}

function readable(column: string): string {
  return column.replace(/[_-]+/g, ' ')
}

/** The query member of a structured result, when it has the shape of one. */
export function answerQueryOf(richResponse: unknown): AnswerQuery | null {
  if (!isRecord(richResponse) || !isRecord(richResponse.query)) return null
  const query = richResponse.query
  if (typeof query.dataset !== 'string' || typeof query.measure !== 'string') return null
  return query as unknown as AnswerQuery
}

/** What the disclosure lists: dataset, measure, filters, period, grouping and records used. */
export function evidenceLines(query: AnswerQuery): EvidenceLine[] {
  const measure = MEASURES[query.measure] ?? query.measure
  const lines: EvidenceLine[] = []
  if (typeof query.understoodBy === 'string' && query.understoodBy !== '') lines.push({ label: 'Understood by', value: query.understoodBy })
  lines.push(
    { label: 'Dataset', value: query.dataset },
    { label: 'Measure', value: query.measureColumn ? `${measure} ${readable(query.measureColumn)}` : measure },
  )
  const filters = (query.filters ?? []).map((filter) => `${readable(filter.column)} ${OPERATORS[filter.op]?.(filter) ?? filter.op}`)
  lines.push({ label: 'Filters', value: filters.length > 0 ? filters.join('; ') : 'none' })
  const period = query.period?.label
  lines.push({ label: 'Period', value: period ? `${period}${query.dateColumn ? ` (by ${readable(query.dateColumn)})` : ''}` : 'all dates' })
  if (query.compare && query.comparePeriod?.label) lines.push({ label: 'Compared with', value: query.comparePeriod.label })
  const grouping = query.groupBy ? readable(query.groupBy) : query.grain && query.grain !== 'none' ? query.grain : ''
  if (grouping || query.limit) {
    const order = query.limit ? `${query.ascending ? 'bottom' : 'top'} ${query.limit}` : ''
    lines.push({ label: 'Grouping', value: [grouping && `by ${grouping}`, order].filter(Boolean).join(', ') })
  }
  const records = query.records
  if (records && typeof records.used === 'number' && typeof records.stored === 'number') {
    const partial = typeof records.total === 'number' && records.total > records.stored ? ` (only the first ${records.stored} of ${records.total} rows are stored)` : ''
    lines.push({ label: 'Records used', value: `${records.used} of ${records.stored}${partial}` })
  }
  return lines
}
