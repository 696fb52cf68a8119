import { describe, expect, it } from 'vitest'
import { insightKey, isOpenInsight, meetsMinSeverity, parseInsightList, type Insight } from './insight'

describe('insightKey', () => {
  it.each<[string, Insight, string]>([
    ['fingerprint first', { fingerprint: 'fp', $id: 'doc', title: 'T' }, 'fp'],
    ['document id when the fingerprint is empty', { fingerprint: '', $id: 'doc', title: 'T' }, 'doc'],
    ['title when neither is present', { title: 'Revenue dip' }, 'Revenue dip'],
  ])('%s', (_case, insight, key) => {
    expect(insightKey(insight)).toBe(key)
  })
})

describe('isOpenInsight', () => {
  it.each<[string | undefined, boolean]>([
    [undefined, true],
    ['', true],
    ['new', true],
    ['in_progress', true],
    ['Resolved', true],
    ['resolved', false],
    ['dismissed', false],
  ])('status %j is open: %s', (status, open) => {
    expect(isOpenInsight({ title: 'T', status })).toBe(open)
  })
})

describe('meetsMinSeverity', () => {
  it.each<[string | undefined, string, boolean]>([
    ['high', 'high', true],
    [undefined, 'medium', true],
    [undefined, 'high', false],
    ['HIGH', 'high', false],
    ['low', 'medium', false],
    ['low', 'low', true],
    ['critical', 'medium', true],
    ['medium', 'unknown', true],
    ['high', 'low', true],
  ])('%j against minimum %j: %s', (severity, minimum, meets) => {
    expect(meetsMinSeverity(severity, minimum)).toBe(meets)
  })
})

describe('parseInsightList', () => {
  it.each<[string, unknown, string[]]>([
    ['the list under data', { data: [{ title: 'A' }, { title: 'B' }] }, ['A', 'B']],
    ['the list under insights when data is absent', { insights: [{ title: 'C' }] }, ['C']],
    ['data wins over insights', { data: [{ title: 'A' }], insights: [{ title: 'C' }] }, ['A']],
    ['nothing without a list', { items: [{ title: 'A' }] }, []],
    ['nothing for a non-object body', null, []],
    [
      'entries without a title or not objects are dropped',
      { data: [null, 'text', 7, [], { title: '' }, { $id: 'x' }, { title: 'Kept' }] },
      ['Kept'],
    ],
  ])('%s', (_case, response, titles) => {
    expect(parseInsightList(response).map((insight) => insight.title)).toEqual(titles)
  })
})
