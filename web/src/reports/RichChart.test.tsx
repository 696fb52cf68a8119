import { fireEvent, render, screen, within } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { RichChart } from './RichChart'

const months = ['March 2026', 'January 2026', 'February 2026'].map((label, index) => ({ label, value: (index + 1) * 1000 }))

describe('RichChart', () => {
  it('draws months as a line with one point per month, labelled on focus and by the arrow keys', () => {
    render(<RichChart chart={{ type: 'chart', title: 'Orders by month', data: months }} />)
    const chart = screen.getByRole('group', { name: /Orders by month: 3 points/ })
    expect(chart.closest('figure')).toHaveAttribute('data-chart-kind', 'line')
    expect(screen.getAllByTestId('chart-point')).toHaveLength(3)
    expect(screen.getByRole('status')).toHaveTextContent('')

    fireEvent.focus(chart)
    expect(screen.getByRole('status')).toHaveTextContent('March 2026: 1,000')
    fireEvent.keyDown(chart, { key: 'ArrowLeft' })
    expect(screen.getByRole('status')).toHaveTextContent('February 2026: 3,000')
    fireEvent.keyDown(chart, { key: 'Home' })
    expect(screen.getByRole('status')).toHaveTextContent('January 2026: 2,000')
    fireEvent.blur(chart)
    expect(screen.getByRole('status')).toHaveTextContent('')
  })

  it('labels the point nearest the pointer', () => {
    render(<RichChart chart={{ type: 'chart', data: months }} />)
    const chart = screen.getByRole('group', { name: /Data overview/ })
    const circles = screen.getAllByTestId('chart-point')
    fireEvent.pointerMove(chart, { clientX: Number(circles[2].getAttribute('cx')) - 3 })
    expect(screen.getByRole('status')).toHaveTextContent('March 2026: 1,000')
    fireEvent.pointerLeave(chart)
    expect(screen.getByRole('status')).toHaveTextContent('')
  })

  it('offers the points as a table beside a bar of parts', () => {
    render(<RichChart chart={{ type: 'chart', title: 'Share of amount by region', data: [{ label: 'North', value: 30 }, { label: 'South', value: 10 }] }} />)
    const figure = screen.getByRole('figure')
    expect(figure).toHaveAttribute('data-chart-kind', 'parts')
    // The segment's own title and its legend line.
    expect(within(figure).getAllByText('North: 75% (30)')).toHaveLength(2)
    fireEvent.click(screen.getByRole('button', { name: 'Show table' }))
    const table = screen.getByRole('table', { name: 'Share of amount by region' })
    expect(within(table).getAllByRole('row').map((row) => row.textContent)).toEqual(['LabelValue', 'North30', 'South10'])
  })
})
