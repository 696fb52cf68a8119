import { read, utils } from '@e965/xlsx'
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react'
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
    expect(copied.split('\n')[1]).toBe('R0\t0\t')
    expect(screen.getByText('280')).toBeInTheDocument()
  })

  it('downloads a table as an .xlsx workbook with its header, numbers as numbers and missing cells empty', async () => {
    const created: Blob[] = []
    const names: string[] = []
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => `blob:test/${created.push(blob as Blob)}`)
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined)
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download)
    })
    render(<RichResultPanel result={{ components: [{ type: 'table', title: 'By region', columns: ['region', 'amount', 'comment'], rows: [...rows, { region: '=cmd', amount: '-1,500.25' }] }] }} />)
    fireEvent.click(within(screen.getByLabelText('By region')).getByRole('button', { name: 'Download .xlsx' }))
    await waitFor(() => expect(created).toHaveLength(1))
    expect(names).toEqual(['by-region.xlsx'])
    expect(created[0].type).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet')
    const book = read(new Uint8Array(await created[0].arrayBuffer()), { type: 'array' })
    const values = utils.sheet_to_json<unknown[]>(book.Sheets['By region'], { header: 1, defval: null })
    expect(values).toHaveLength(10)
    expect(values[0]).toEqual(['region', 'amount', 'comment'])
    expect(values[2]).toEqual(['R1', 10, null])
    expect(values[9]).toEqual(['=cmd', -1500.25, null])
    vi.restoreAllMocks()
  })

  it('renders nothing for a result without groups to show', () => {
    const { container } = render(<RichResultPanel result={{ title: 'Raw', components: [{ type: 'table', columns: ['Label', 'Raw_Data'], rows: [] }] }} />)
    expect(container).toBeEmptyDOMElement()
  })
})

describe('RichResultPanel beside an answer', () => {
  const answer = [
    'Highest: **Trekking Poles (pair)** with **433**.',
    '',
    '| product\\_name | Sum of amount | records |',
    '| --- | --- | --- |',
    '| Trekking Poles (pair) | 433 | 3 |',
    '',
    'Orders, all dates, in sales\\_orders: 3 of 257 records.',
  ].join('\n')
  const byProduct = {
    type: 'table',
    title: 'Sum of amount by product_name',
    columns: ['product_name', 'Sum of amount', 'records'],
    rows: [{ product_name: 'Trekking Poles (pair)', 'Sum of amount': '433', records: 3 }],
  }

  it('renders the summary and notes as Markdown, with no raw asterisks or escapes', () => {
    const { container } = render(
      <RichResultPanel
        answerMarkdown={answer}
        result={{
          title: 'Sum of amount',
          summary: 'Highest: **Trekking Poles (pair)** with **433**.',
          components: [
            { type: 'metric', title: 'Sum of amount', value: '433', description: 'Orders, all dates, in sales\\_orders' },
            { type: 'alert', title: 'Change', content: 'Down **12%** from *May*.' },
          ],
        }}
      />,
    )
    const panel = screen.getByRole('region', { name: 'Structured result' })
    expect(panel.textContent).not.toMatch(/\*|\\/)
    expect(within(panel).getByText('Trekking Poles (pair)').tagName).toBe('STRONG')
    expect(within(panel).getByText('Orders, all dates, in sales_orders')).toBeInTheDocument()
    expect(within(panel).getByText('12%').tagName).toBe('STRONG')
    expect(container.querySelector('em')?.textContent).toBe('May')
  })

  it.each([
    ['the same columns', byProduct, false],
    ['a part of its columns', { ...byProduct, columns: ['product_name', 'records'] }, false],
    ['columns the answer does not show', { ...byProduct, title: 'By region', columns: ['region', 'records'] }, true],
  ])('shows a table with %s only when the answer does not', (_, table, shown) => {
    render(<RichResultPanel answerMarkdown={answer} result={{ components: [{ type: 'metric', title: 'Total', value: '433' }, table] }} />)
    expect(screen.queryByRole('region', { name: table.title }) !== null).toBe(shown)
    expect(screen.getByText('Total')).toBeInTheDocument()
  })

  it('shows nothing when the only table is already in the answer', () => {
    const { container } = render(<RichResultPanel answerMarkdown={answer} result={{ components: [byProduct] }} />)
    expect(container).toBeEmptyDOMElement()
  })
})
