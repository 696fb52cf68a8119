import { describe, expect, it } from 'vitest'
import { reportToMarkdown } from './report-markdown'

const head = (title: string, period: string) => `# ${title}\n\n_${period}_`

describe('reportToMarkdown', () => {
  it.each([
    ['a text body that is not JSON stays Markdown', '## Already markdown\n- a', '## Already markdown\n- a'],
    ['a JSON text that is no object', '[1,2]', 'No report content was saved.'],
    ['null', null, 'No report content was saved.'],
    ['an object in JSON text with fallbacks', '{"summary":"Up 5%."}', `${head('Fallback', 'Q1')}\n\nUp 5%.`],
    ['its own title and period', { title: 'Sales', period: 'March' }, head('Sales', 'March')],
  ])('%s', (_name, body, expected) => {
    expect(reportToMarkdown(body, 'Fallback', 'Q1')).toBe(expected)
  })

  it.each([
    ['metric', { type: 'metric', title: 'Revenue', value: 1200, description: 'March' }, '### Revenue\n**1200**\nMarch'],
    ['metric without value or title', { type: 'metric' }, '### Metric\n**—**'],
    ['text', { type: 'text', title: 'Note', description: 'd', message: 'm' }, '### Note\nd'],
    ['status body from message', { type: 'status', message: 'All good' }, '### Finding\nAll good'],
    ['alert without title', { type: 'alert', content: 'Spike' }, '### Alert\nSpike'],
    [
      'table with an escaped bar and a missing cell',
      { type: 'table', columns: ['a', 'b'], rows: [{ a: 'x|y' }] },
      '### Details\n| a | b |\n| --- | --- |\n| x\\|y |  |',
    ],
    ['chart has no text form', { type: 'chart', title: 'Bars', data: [{ label: 'a', value: 1 }] }, ''],
    ['table without columns', { type: 'table', rows: [{ a: 1 }] }, ''],
  ])('renders a %s component', (_name, component, expected) => {
    const markdown = reportToMarkdown({ title: 'T', period: 'P', components: [component, 'not an object'] }, '', '')
    expect(markdown).toBe(`${head('T', 'P')}${expected ? `\n\n${expected}` : ''}`)
  })

  it('keeps the first 100 of 150 table rows', () => {
    const rows = Array.from({ length: 150 }, (_, index) => ({ n: index }))
    const lines = reportToMarkdown({ components: [{ type: 'table', columns: ['n'], rows }] }, 'T', 'P').split('\n')
    expect(lines.filter((line) => /^\| \d+ \|$/.test(line))).toHaveLength(100)
    expect(lines.at(-1)).toBe('| 99 |')
  })

  it('lists insights and recommendations from texts and objects, at most 20 each', () => {
    const markdown = reportToMarkdown(
      {
        insights: ['Plain', { title: 'Titled' }, { description: 'Described' }, { other: 1 }],
        recommendations: [{ text: 'Do it', title: 'ignored' }, { title: 'By title' }, ...Array.from({ length: 30 }, (_, i) => `r${i}`)],
      },
      'T',
      'P',
    )
    expect(markdown).toContain('## Key insights\n- Plain\n- Titled\n- Described\n- {"other":1}\n\n## Recommended next steps\n- Do it\n- By title\n- r0')
    expect(markdown).toContain('- r17')
    expect(markdown).not.toContain('- r18')
  })
})
