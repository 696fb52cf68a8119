import { describe, expect, it } from 'vitest'
import { exchangesToMessages } from './conversation-messages'
import { mergeConversationLists, normaliseConversation, toEpochSeconds, type ConversationSummary } from './conversation-summary'
import { formatConversationTime, sortNewestFirst } from './conversation-time'
import { sourceBadge } from './source-badges'

describe('toEpochSeconds', () => {
  it.each([
    [1_700_000_000_000, 1_700_000_000],
    [1_700_000_000_499, 1_700_000_000],
    [1_700_000_000, 1_700_000_000],
    [12.5, 12.5],
    ['1700000000', 1_700_000_000],
    [' 1700000000000 ', 1_700_000_000],
    ['2023-11-14T22:13:20Z', 1_700_000_000],
    ['2023-11-14T22:13:20.600Z', 1_700_000_001],
    ['yesterday-ish', 0],
    ['   ', 0],
    ['', 0],
    [null, 0],
    [undefined, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    [true, 0],
    [{ seconds: 5 }, 0],
  ])('%j gives %j', (value, expected) => {
    expect(toEpochSeconds(value)).toBe(expected)
  })
})

describe('normaliseConversation', () => {
  it.each([
    [{ id: 7, title: 'Sales', createdAt: '1700000000', updatedAt: 1_700_000_100_000, source: 'chat' }, { id: '7', name: 'Sales', created_at: 1_700_000_000, updated_at: 1_700_000_100, source: 'chat' }],
    [{ $id: 'd1', $createdAt: '2023-11-14T22:13:20Z', source: '' }, { id: 'd1', name: 'Untitled conversation', created_at: 1_700_000_000, updated_at: 0 }],
    [{ conversation_id: 'c1', name: 'Q3', updated_at: 5 }, { id: 'c1', name: 'Q3', created_at: 0, updated_at: 5 }],
    ['not a record', { id: '', name: 'Untitled conversation', created_at: 0, updated_at: 0 }],
  ])('%j', (record, expected) => {
    expect(normaliseConversation(record)).toEqual(expected)
  })
})

const entry = (id: string, name = id): ConversationSummary => ({ id, name, created_at: 0, updated_at: 0 })

describe('mergeConversationLists', () => {
  it('keeps first places, takes later content and appends new entries; drops entries without id', () => {
    const merged = mergeConversationLists([entry('a'), entry(''), entry('b')], [entry('b', 'b renamed'), entry('c'), entry('a', 'a renamed'), entry('')])
    expect(merged.map((item) => item.name)).toEqual(['a renamed', 'b renamed', 'c'])
  })
})

describe('exchangesToMessages', () => {
  it('turns exchanges into user and assistant messages with decoded members', () => {
    const messages = exchangesToMessages([
      { query: 'Orders?', answer: '42', sources: ['Shop', { name: 'CRM', url: 'https://crm.example.com', extra: 1 }], usage: '{"totalTokens":9,"elapsedMs":1500}', richResponse: { title: 'R', interaction: { kind: 'text', question: 'More?' } } },
      { query: '', answer: 'Only an answer', richResponse: '{not json', usage: 'null' },
      { query: 'No answer yet' },
      'garbage',
    ])
    expect(messages).toEqual([
      { role: 'user', content: 'Orders?' },
      {
        role: 'assistant',
        content: '42',
        sources: [{ name: 'Shop' }, { name: 'CRM', url: 'https://crm.example.com' }],
        usage: { totalTokens: 9, elapsedMs: 1500 },
        richResponse: { title: 'R', interaction: { kind: 'text', question: 'More?' } },
        interaction: { kind: 'text', question: 'More?' },
        elapsedMs: 1500,
      },
      { role: 'assistant', content: 'Only an answer', sources: [], usage: null, richResponse: null, interaction: null, elapsedMs: null },
      { role: 'user', content: 'No answer yet' },
    ])
  })
})

describe('formatConversationTime', () => {
  const now = Date.UTC(2024, 0, 15, 12, 0, 0)
  const secondsAgo = (seconds: number) => Math.floor(now / 1000) - seconds

  it.each([
    ['unknown times', { updated_at: 0, created_at: 0 }, ''],
    ['under a minute', { updated_at: secondsAgo(59), created_at: 0 }, 'Just now'],
    ['a time in the future', { updated_at: secondsAgo(-300), created_at: 0 }, 'Just now'],
    ['minutes', { updated_at: secondsAgo(60 * 59 + 59), created_at: 0 }, '59m ago'],
    ['hours', { updated_at: secondsAgo(3600 * 5), created_at: 0 }, '5h ago'],
    ['days', { updated_at: secondsAgo(86_400 * 6 + 100), created_at: 0 }, '6d ago'],
    ['the creation time when never updated', { updated_at: 0, created_at: secondsAgo(120) }, '2m ago'],
    ['milliseconds', { updated_at: (now - 3 * 3600 * 1000), created_at: 0 }, '3h ago'],
  ])('%s', (_case, times, expected) => {
    expect(formatConversationTime(times, now)).toBe(expected)
  })

  it('shows the short date after a week', () => {
    const eightDaysAgo = secondsAgo(86_400 * 8)
    expect(formatConversationTime({ updated_at: eightDaysAgo, created_at: 0 }, now)).toBe(
      new Date(eightDaysAgo * 1000).toLocaleDateString(undefined, { dateStyle: 'short' }),
    )
  })
})

describe('sortNewestFirst and badges', () => {
  it('orders by update time and keeps the listed order of equal times', () => {
    const list = [{ ...entry('old'), updated_at: 1 }, { ...entry('x'), updated_at: 5 }, { ...entry('y'), updated_at: 5 }, entry('none')]
    expect(sortNewestFirst(list).map((item) => item.id)).toEqual(['x', 'y', 'old', 'none'])
  })

  it.each([
    ['investigation', 'Investigation'],
    ['halvex-agent', 'Agent'],
    ['chat', 'Portal'],
    ['unknown', undefined],
    ['toString', undefined],
    [undefined, undefined],
  ])('source %s shows %s', (source, label) => {
    expect(sourceBadge(source)?.label).toBe(label)
  })
})
