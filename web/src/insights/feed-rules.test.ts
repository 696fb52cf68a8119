import { describe, expect, it } from 'vitest'
import {
  countFeedInsights,
  evidenceWhy,
  filterFeedTab,
  formatRelativeTime,
  formatStatusLabel,
  recommendedActions,
  sortInsightsNewestFirst,
  verificationUrl,
  type FeedTab,
} from './feed-rules'
import type { Insight } from './insight'
import { severityStyle } from './severity-styles'

const feed: Insight[] = [
  { title: 'open-high', severity: 'high' },
  { title: 'new-medium', severity: 'medium', status: 'new' },
  { title: 'progress', status: 'in_progress' },
  { title: 'resolved', status: 'resolved', severity: 'high' },
  { title: 'dismissed-high', status: 'dismissed', severity: 'high' },
]

describe('sortInsightsNewestFirst', () => {
  it('uses the latest detection, then the first, then creation; undated insights last in server order', () => {
    const sorted = sortInsightsNewestFirst([
      { title: 'undated-1' },
      { title: 'created-only', $createdAt: '2025-01-03T00:00:00Z' },
      { title: 'bad-date', last_detected_at: 'yesterday' },
      { title: 'first-seen', first_detected_at: '2025-01-02T00:00:00Z', $createdAt: '2025-01-09T00:00:00Z' },
      { title: 'detected', last_detected_at: '2025-01-04T00:00:00Z', $createdAt: '2024-01-01T00:00:00Z' },
      { title: 'undated-2' },
    ])
    expect(sorted.map((insight) => insight.title)).toEqual([
      'detected',
      'created-only',
      'first-seen',
      'undated-1',
      'bad-date',
      'undated-2',
    ])
  })
})

describe('feed counts and tabs', () => {
  it('counts open, open high, closed and all', () => {
    expect(countFeedInsights(feed)).toEqual({ open: 3, high: 1, closed: 2, total: 5 })
  })

  it.each<[FeedTab, string[]]>([
    ['open', ['open-high', 'new-medium', 'progress']],
    ['closed', ['resolved', 'dismissed-high']],
    ['all', feed.map((insight) => insight.title ?? '')],
  ])('the %s tab', (tab, titles) => {
    expect(filterFeedTab(feed, tab).map((insight) => insight.title)).toEqual(titles)
  })
})

describe('formatRelativeTime', () => {
  const now = new Date('2025-03-10T12:00:00.000Z')
  const before = (ms: number) => new Date(now.getTime() - ms).toISOString()

  it.each<[string, string | undefined, string]>([
    ['missing', undefined, ''],
    ['not a date', 'soon', ''],
    ['in the future', before(-3_600_000), 'Just now'],
    ['59 seconds ago', before(59_999), 'Just now'],
    ['one minute ago', before(60_000), '1m ago'],
    ['59 minutes 59 seconds ago', before(3_599_999), '59m ago'],
    ['one hour ago', before(3_600_000), '1h ago'],
    ['23.9 hours ago', before(86_000_000), '23h ago'],
    ['one day ago', before(86_400_000), '1d ago'],
    ['six and a half days ago', before(561_600_000), '6d ago'],
    ['seven days ago', before(604_800_000), new Date(now.getTime() - 604_800_000).toLocaleDateString()],
  ])('%s', (_case, text, expected) => {
    expect(formatRelativeTime(text, now)).toBe(expected)
  })
})

describe('formatStatusLabel', () => {
  it.each<[string | undefined, string]>([
    [undefined, 'New'],
    ['', 'New'],
    ['new', 'New'],
    ['in_progress', 'In Progress'],
    ['needs_more_data', 'Needs More Data'],
    ['resolved', 'Resolved'],
  ])('%j reads %j', (status, label) => {
    expect(formatStatusLabel(status)).toBe(label)
  })
})

describe('card details', () => {
  it.each<[string | undefined, string[]]>([
    [undefined, []],
    ['  Check refunds \n\n Call the supplier\r\n', ['Check refunds', 'Call the supplier']],
  ])('recommended actions of %j', (text, actions) => {
    expect(recommendedActions({ title: 'T', recommended_actions: text })).toEqual(actions)
  })

  it.each<[string | undefined, string]>([
    [undefined, ''],
    ['{not json', ''],
    ['["whyGenerated"]', ''],
    ['{"whyGenerated": 5}', ''],
    ['{"whyGenerated": "Orders fell 30% week on week"}', 'Orders fell 30% week on week'],
  ])('why of evidence %j', (evidence, why) => {
    expect(evidenceWhy({ title: 'T', evidence_json: evidence })).toBe(why)
  })

  it.each<[string, string]>([
    ['https://shop.example/orders/1', 'https://shop.example/orders/1'],
    ['HTTP://shop.example/x', 'HTTP://shop.example/x'],
    ['/data-sources/42', 'https://portal.example/data-sources/42'],
    ['javascript:alert(1)', 'https://portal.example/javascript:alert(1)'],
    ['data-sources', 'https://portal.example/data-sources'],
  ])('verification link %j', (link, url) => {
    expect(verificationUrl(link, 'https://portal.example')).toBe(url)
  })

  it.each<[string | undefined, string]>([
    ['high', 'High'],
    ['medium', 'Medium'],
    ['low', 'Low'],
    ['critical', 'Low'],
    [undefined, 'Low'],
  ])('severity %j is styled as %j', (severity, label) => {
    expect(severityStyle(severity).label).toBe(label)
  })
})
