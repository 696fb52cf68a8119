import { describe, expect, it } from 'vitest'
import { reportSections } from './report-markdown'
import { reportToHtml } from './report-html'
import { reportFromDocument, reportFromLegacy } from './report-records'
import { reportSheets } from './report-workbook'

const MONTHS = ['January 2026', 'February 2026', 'March 2026', 'April 2026']
const body = {
  title: 'Sales <review>',
  period: 'Q1 & Q2',
  summary: 'Revenue rose. <script>alert(1)</script>',
  components: [
    { type: 'metric', title: 'Revenue', value: '12,400' },
    { type: 'chart', title: 'Revenue by month', data: MONTHS.map((label, index) => ({ label, value: 100 * (index + 1) })) },
    { type: 'table', title: 'By region', columns: ['region', 'amount'], rows: [{ region: '<img src=x onerror=alert(1)>', amount: '1,200' }, { region: '=cmd' }] },
    { type: 'alert', title: 'Drop', content: 'South fell "sharply"' },
    { type: 'chart', title: 'Rows', data: [{ label: 'Row 1', value: 1 }] },
  ],
  insights: ['North leads'],
  recommendations: [{ text: 'Visit South' }],
}
const report = reportFromDocument({ $id: 'r1', title: 'Sales <review>', period: 'Q1 & Q2', report_json: JSON.stringify(body), created_at: '2026-04-02T10:00:00Z' })

describe('report sections', () => {
  it('puts each chart between the Markdown before and after it, and the Markdown stays the whole text', () => {
    const sections = reportSections(body, '', '')
    expect(sections.map((section) => section.kind)).toEqual(['markdown', 'chart', 'markdown', 'chart', 'markdown'])
    expect(sections[0]).toMatchObject({ text: expect.stringMatching(/### Revenue\n\*\*12,400\*\*$/) as unknown })
    expect(sections[2]).toMatchObject({ text: expect.stringMatching(/^### By region/) as unknown })
    expect(report.content).not.toContain('Revenue by month')
    expect(report.content).toContain('## Key insights\n- North leads')
  })
})

describe('reportToHtml', () => {
  const html = reportToHtml(report)

  it('draws the report’s charts inline as SVG, the monthly one as a line with a point per month', () => {
    const figures = html.match(/<figure>[\s\S]*?<\/figure>/g) ?? []
    // The file import's raw-record chart is left out, as in the viewer.
    expect(figures).toHaveLength(1)
    const figure = figures[0] ?? ''
    expect(figure).toContain('<svg xmlns="http://www.w3.org/2000/svg"')
    expect(figure).toContain('class="chart chart-line-chart"')
    expect(figure.match(/<circle /g)).toHaveLength(MONTHS.length)
    expect(figure).toContain('<title>April 2026: 400</title>')
  })

  it('is self-contained and escapes every text', () => {
    expect(html).not.toMatch(/<(script|img|link|iframe|object|embed)\b|url\(|@import/i)
    // No element refers to anything outside the file.
    expect(html).not.toMatch(/<[^>]*\s(src|href|xlink:href)=/i)
    expect(html).toContain('<title>Sales &lt;review&gt;</title>')
    expect(html).toContain('Revenue rose. &lt;script&gt;alert(1)&lt;/script&gt;')
    expect(html).toContain('<td>&lt;img src=x onerror=alert(1)&gt;</td>')
    expect(html).toContain('South fell &quot;sharply&quot;')
    expect(html).toContain('Q1 &amp; Q2')
    expect(html).toContain('<li>Visit South</li>')
  })

  it('keeps a report saved as Markdown as its text', () => {
    const legacy = reportFromLegacy({ id: 'x', title: 'Old', content: '# Old\n\n<b>kept</b> as text', createdAt: '2025-01-01T00:00:00Z' })
    expect(reportToHtml(legacy)).toContain('<pre># Old\n\n&lt;b&gt;kept&lt;/b&gt; as text</pre>')
  })
})

describe('reportSheets', () => {
  it('gives a summary sheet, then a sheet per table and per chart that is not raw records', () => {
    const sheets = reportSheets(report)
    expect(sheets.map((sheet) => sheet.name)).toEqual(['Summary', 'Revenue by month', 'By region'])
    expect(sheets[0].rows).toEqual([
      ['Title', 'Sales <review>'],
      ['Period', 'Q1 & Q2'],
      ['Created', '2026-04-02T10:00:00Z'],
      ['Summary', 'Revenue rose. <script>alert(1)</script>'],
      ['Revenue', '12,400'],
      ['Key insight', 'North leads'],
      ['Next step', 'Visit South'],
    ])
    expect(sheets[1]).toMatchObject({ columns: ['Label', 'Value'], rows: MONTHS.map((month, index) => [month, 100 * (index + 1)]) })
    expect(sheets[2]).toEqual({ name: 'By region', columns: ['region', 'amount'], rows: [['<img src=x onerror=alert(1)>', '1,200'], ['=cmd', '']] })
  })

  it('reads the tables of a report saved as Markdown', () => {
    const legacy = reportFromLegacy({ id: 'x', title: 'Old', content: 'Intro\n\n| a | b |\n| --- | --- |\n| 1 | x\\|y |\n\nAfter', createdAt: '' })
    expect(reportSheets(legacy).slice(1)).toEqual([{ name: 'Table 1', columns: ['a', 'b'], rows: [['1', 'x|y']] }])
  })
})
