import { describe, expect, it } from 'vitest'
import { chooseChart } from './chart-choice'
import { readTimeLabel } from './time-labels'

const points = (...labels: string[]) => labels.map((label, index) => ({ label, value: index + 1 }))

describe('chooseChart', () => {
  it.each([
    ['months by name', points('January 2026', 'February 2026', 'March 2026'), 'line'],
    ['ISO months', points('2026-01', '2026-02'), 'line'],
    ['days', points('2026-01-30', '2026-01-31', '2026-02-01'), 'line'],
    ['date-times', points('2026-01-30T10:00:00Z', '2026-01-31 08:30'), 'line'],
    ['weeks', points('week of 2026-01-05', 'week of 2026-01-12'), 'line'],
    ['ISO weeks', points('2026-W01', '2026-W02'), 'line'],
    ['quarters', points('2025-Q4', '2026-Q1'), 'line'],
    ['quarters named first', points('Q4 2025', 'Q1 2026'), 'line'],
    ['years', points('2024', '2025', '2026'), 'line'],
    ['categories', points('North', 'South'), 'bars'],
    ['periods of different grains', points('2026-01', '2026-02-03'), 'bars'],
    ['a period among categories', points('January 2026', 'Other'), 'bars'],
    ['a day that does not exist', points('2026-02-30', '2026-03-01'), 'bars'],
    ['a single period', points('January 2026'), 'bars'],
    ['no points', [], 'bars'],
  ])('%s → %s', (_name, data, kind) => expect(chooseChart({ title: 'Orders', data }).kind).toBe(kind))

  it('orders periods in time and keeps the latest 366', () => {
    const shuffled = chooseChart({ data: points('March 2026', 'January 2026', 'Feb 2026') })
    expect(shuffled.points.map((point) => point.label)).toEqual(['January 2026', 'Feb 2026', 'March 2026'])
    const days = Array.from({ length: 400 }, (_, index) => ({ date: new Date(Date.UTC(2025, 0, 1 + index)).toISOString().slice(0, 10), count: index }))
    const long = chooseChart({ data: days })
    expect(long.points).toHaveLength(366)
    expect(long.points.at(-1)).toEqual({ label: days[399].date, value: 399 })
  })

  it('draws a named grain as a line even for one period', () => {
    expect(chooseChart({ grain: 'month', data: [{ label: 'Jan', value: 3 }] })).toMatchObject({ kind: 'line', grain: 'month', points: [{ label: 'Jan', value: 3 }] })
  })

  it.each([
    ['a share title', { title: 'Share of amount by region', data: points('North', 'South') }, 'parts'],
    ['a share flag', { share: true, data: points('North', 'South') }, 'parts'],
    ['a negative part', { title: 'Share of profit by region', data: [{ label: 'North', value: 5 }, { label: 'South', value: -2 }] }, 'bars'],
    ['only zeros', { share: true, data: [{ label: 'North', value: 0 }, { label: 'South', value: 0 }] }, 'bars'],
    ['shares over months stay a line', { title: 'Share of amount by month', data: points('2026-01', '2026-02') }, 'line'],
  ])('%s → %s', (_name, component, kind) => expect(chooseChart(component).kind).toBe(kind))

  it('keeps the 7 largest parts in their order and sums the rest as Other', () => {
    const data = [5, 1, 9, 2, 8, 3, 7, 4, 6, 1].map((value, index) => ({ label: `p${index}`, value }))
    const choice = chooseChart({ share: true, data })
    expect(choice.points.map((point) => [point.label, point.value])).toEqual([
      ['p0', 5], ['p2', 9], ['p4', 8], ['p5', 3], ['p6', 7], ['p7', 4], ['p8', 6], ['Other (3)', 4],
    ])
  })

  it('shows the first 12 categories as bars', () => {
    const data = Array.from({ length: 20 }, (_, index) => ({ name: `c${index}`, value: index }))
    expect(chooseChart({ data }).points.map((point) => point.label)).toEqual(data.slice(0, 12).map((point) => point.name))
  })
})

describe('readTimeLabel', () => {
  it.each([
    ['2026-W01', Date.UTC(2025, 11, 29)],
    ['2026-W53', Date.UTC(2026, 11, 28)],
    ['2025-W53', undefined],
    ['Sept 2026', Date.UTC(2026, 8, 1)],
    ['Marching 2026', undefined],
    ['1850', undefined],
  ])('%s starts at %s', (label, start) => expect(readTimeLabel(label)?.start).toBe(start))
})
