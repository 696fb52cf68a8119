import { fireEvent, render, screen, within } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { RichResultPanel } from './RichResultPanel'

const rows = Array.from({ length: 8 }, (_, index) => ({ region: `R${index}`, amount: index * 10 }))

describe('RichResultPanel', () => {
  it('shows a table’s first 5 rows, expands it on its own, and copies it tab-separated', async () => {
    render(
      <RichResultPanel
        result={{
          title: 'Sales',
          summary: 'Eight regions',
          components: [
            { type: 'metric', title: 'Total', value: '280' },
            { type: 'table', title: 'By region', columns: ['region', 'amount', 'note2'], rows },
            { type: 'table', title: 'Other', columns: ['x'], rows: rows.map((row) => ({ x: row.region })) },
          ],
        }}
      />,
    )
    const table = screen.getByLabelText('By region')
    expect(table.querySelectorAll('tr')).toHaveLength(6)
    expect(within(table).getAllByText('—')).toHaveLength(5)
    fireEvent.click(within(table).getByText('3 more'))
    expect(table.querySelectorAll('tr')).toHaveLength(9)
    expect(screen.getByLabelText('Other').querySelectorAll('tr')).toHaveLength(6)
    fireEvent.click(within(table).getByText('Show less'))
    expect(table.querySelectorAll('tr')).toHaveLength(6)

    const writeText = vi.fn((_text: string) => Promise.resolve())
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
    fireEvent.click(within(table).getByText('Copy'))
    const copied = String(writeText.mock.calls[0][0])
    expect(copied.split('\n')).toHaveLength(9)
    expect(copied.split('\n')[1]).toBe('R0\t0\t—')
    expect(screen.getByText('280')).toBeInTheDocument()
  })

  it('renders nothing for a result without groups to show', () => {
    const { container } = render(<RichResultPanel result={{ title: 'Raw', components: [{ type: 'table', columns: ['Label', 'Raw_Data'], rows: [] }] }} />)
    expect(container).toBeEmptyDOMElement()
  })
})
