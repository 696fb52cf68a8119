import { describe, expect, it } from 'vitest'
import type { Insight } from './insight'
import { insightAlertBody, insightAlertTitle } from './insight-alert'

describe('insight alert texts', () => {
  it.each<[string, Insight[], string, string]>([
    ['one insight is named by its title', [{ title: 'Refunds doubled', severity: 'high' }], 'Refunds doubled', '[HIGH] Refunds doubled'],
    ['a missing severity reads MEDIUM', [{ title: 'Churn up' }], 'Churn up', '[MEDIUM] Churn up'],
    [
      'four insights are counted, three listed',
      [
        { title: 'A', severity: 'high' },
        { title: 'B', severity: 'low' },
        { title: 'C', severity: 'Medium' },
        { title: 'D', severity: 'high' },
      ],
      '4 new insights from Halvex',
      '[HIGH] A\n[LOW] B\n[MEDIUM] C',
    ],
  ])('%s', (_case, candidates, title, body) => {
    expect(insightAlertTitle(candidates)).toBe(title)
    expect(insightAlertBody(candidates)).toBe(body)
  })
})
