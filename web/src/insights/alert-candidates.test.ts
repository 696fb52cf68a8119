import { describe, expect, it } from 'vitest'
import { selectAlertCandidates } from './alert-candidates'
import type { Insight } from './insight'

const NOW = new Date('2025-03-01T12:00:00.000Z')

function titles(insights: Insight[]): (string | undefined)[] {
  return insights.map((insight) => insight.title)
}

describe('selectAlertCandidates', () => {
  it.each<[string, Insight[], Record<string, string>, boolean, string, string[]]>([
    ['new open insights at the threshold alert', [{ $id: 'a', title: 'A', severity: 'high' }], {}, false, 'high', ['A']],
    ['a baseline run alerts nothing', [{ $id: 'a', title: 'A', severity: 'high' }], {}, true, 'low', []],
    ['an insight already seen does not alert again', [{ $id: 'a', title: 'A' }], { a: 'x' }, false, 'low', []],
    ['closed insights never alert', [{ $id: 'a', title: 'A', status: 'resolved' }, { $id: 'b', title: 'B', status: 'dismissed' }], {}, false, 'low', []],
    ['insights below the threshold do not alert', [{ $id: 'a', title: 'A', severity: 'low' }], {}, false, 'medium', []],
    ['a missing severity counts as medium', [{ $id: 'a', title: 'A' }], {}, false, 'medium', ['A']],
    ['"HIGH" ranks as medium', [{ $id: 'a', title: 'A', severity: 'HIGH' }], {}, false, 'high', []],
    ['two untitled-key insights with one title are one insight', [{ title: 'Same' }, { title: 'Same' }], {}, false, 'low', ['Same']],
    ['list order is kept', [{ $id: 'b', title: 'B' }, { $id: 'a', title: 'A' }], {}, false, 'low', ['B', 'A']],
  ])('%s', (_case, insights, seen, baseline, minSeverity, expected) => {
    expect(titles(selectAlertCandidates(insights, seen, baseline, minSeverity, NOW).candidates)).toEqual(expected)
  })

  it('records every listed insight as seen, with its best known time, and keeps older keys', () => {
    const { seen } = selectAlertCandidates(
      [
        { fingerprint: 'f1', title: 'Detected', last_detected_at: '2025-02-01T00:00:00Z', $createdAt: '2025-01-01T00:00:00Z' },
        { $id: 'd2', title: 'Created', $createdAt: '2025-01-01T00:00:00Z' },
        { title: 'Undated', status: 'resolved', severity: 'low' },
      ],
      { old: '2024-12-01T00:00:00Z' },
      true,
      'high',
      NOW,
    )
    expect(seen).toEqual({
      old: '2024-12-01T00:00:00Z',
      f1: '2025-02-01T00:00:00Z',
      d2: '2025-01-01T00:00:00Z',
      Undated: NOW.toISOString(),
    })
  })
})
