import { describe, expect, it } from 'vitest'
import { buildAttachmentContext } from './attachment-context'
import { formatContextNumber } from './context-number'
import { buildDatasetContext } from './dataset-context'
import type { DatasetProfile } from './dataset-profile'
import { fieldQuestion } from './field-question'
import { buildImportedContext } from './imported-context'
import { hasSaveIntent } from './save-intent'

const PROFILE: DatasetProfile = {
  sourceName: 'orders',
  rowCount: 1000,
  headers: ['amount', 'day', 'paid'],
  fields: [
    { name: 'amount', kind: 'number', distinct: 3, missing: 0, top: [{ value: '5', count: 4 }, { value: '7', count: 2 }, { value: '9', count: 1 }, { value: '1', count: 1 }], min: -2.5, max: 1234.567, sum: 20000, mean: 0.125 },
    { name: 'day', kind: 'date', distinct: 2, missing: 1, top: [], first: '2024-01-01' },
    { name: 'paid', kind: 'boolean', distinct: 2, missing: 0, top: [{ value: 'yes', count: 3 }] },
  ],
  preview: [{ amount: '5', day: '2024-01-01', paid: 'yes' }, { amount: '7', day: '', paid: 'no' }, { amount: '9', day: '', paid: 'no' }, { amount: '1', day: '', paid: 'no' }],
}

describe('context numbers', () => {
  it.each([
    [undefined, '—'],
    [Number.NaN, '—'],
    [0.125, '0.13'],
    [2.5, '2.5'],
    [1.005, '1.01'],
    [-0.001, '0'],
    // Sums that cancel out leave values too small for a hundredth, whose text is in exponent form.
    [1e-7, '0'],
    [-3.5e-12, '0'],
    [1234.567, '1,234.57'],
    [-20000, '-20,000'],
  ])('%s shows as %s', (value, text) => {
    expect(formatContextNumber(value, 'en-US')).toBe(text)
  })
})

describe('dataset context texts', () => {
  it('renders a temporary attachment with its profile, five sample rows at most and the temporary rules', () => {
    const text = buildDatasetContext(PROFILE, { temporary: true, fileName: 'orders.csv' })
    const lines = text.split('\n')
    expect(lines.slice(0, 6)).toEqual([
      'Attached file (temporary analysis only — NOT saved): orders.csv',
      'Rows: 1000; fields: 3',
      'Field profile:',
      `- amount [number] min=-2.5 max=${(1234.567).toLocaleString(undefined, { maximumFractionDigits: 2 })} mean=0.13 sum=${(20000).toLocaleString()}; top: 5 (4), 7 (2), 9 (1)`,
      '- day [date] from=2024-01-01 to=—',
      '- paid [boolean] distinct=2; top: yes (3)',
    ])
    expect(lines[6]).toBe('Sample rows (first 4):')
    expect(lines.at(-1)).toMatch(/^Rules: answer from this profile and the sample rows;/)
  })

  it('renders an imported dataset with stored rows, integration, modes and three sample rows', () => {
    const text = buildDatasetContext(PROFILE, { storedRows: 300, integrationId: 'file_1', aiFeed: true, knowledge: false })
    expect(text.split('\n').slice(0, 4)).toEqual([
      'Imported dataset (already saved — do not import it again): orders',
      'Rows: 1000 (300 stored for querying); fields: 3',
      'Integration id: file_1',
      'AI Feed: on; AI Knowledge: not indexed',
    ])
    expect(text).toContain('Sample rows (first 3):')
    expect(text).toMatch(/do not create a report unless the user explicitly asks for one\.$/)
  })

  it('lists 60 fields, counts the rest, and cuts a long text at exactly 8,000 characters', () => {
    const fields = Array.from({ length: 70 }, (_, index) => ({ name: `field_${index}_${'x'.repeat(150)}`, kind: 'text' as const, distinct: 1, missing: 0, top: [] }))
    const text = buildDatasetContext({ ...PROFILE, headers: fields.map((field) => field.name), fields, preview: [] })
    expect(text).toHaveLength(8002)
    expect(text.endsWith('\n…')).toBe(true)
    const short = buildDatasetContext({ ...PROFILE, headers: fields.map((field) => field.name.slice(0, 9)), fields: fields.map((field) => ({ ...field, name: field.name.slice(0, 9) })), preview: [] })
    expect(short).toContain('… 10 more fields')
    expect(short).not.toContain('field_60')
  })

  it('renders imported items: a document note, or the saved dataset profile', () => {
    const text = buildImportedContext([
      { sourceName: 'notes.pdf', rowCount: 0, headers: [], fields: [], preview: [], aiFeed: false, knowledge: true },
      { ...PROFILE, integrationId: 'file_9', storedRows: 300, aiFeed: false, knowledge: true },
    ])
    const [documentNote, dataset] = text.split('\n\n')
    expect(documentNote).toBe(
      'Imported document (already saved — do not upload it again): notes.pdf. AI Knowledge: indexed. Use knowledge search to answer; never print the whole document.',
    )
    expect(dataset).toContain('Integration id: file_9\nAI Feed: off; AI Knowledge: indexed')
  })
})

describe('attachment context', () => {
  it('profiles spreadsheets into the context and sends other or unreadable files as attachments', async () => {
    const csv = new File(['a,b\n1,2\n'], 'sales.csv')
    const pdf = new File(['%PDF'], 'notes.pdf')
    const unreadable = () => Promise.reject(new Error('unreadable'))
    const broken = Object.assign(new File(['a,b\n'], 'broken.csv'), { text: unreadable, arrayBuffer: unreadable, slice: () => ({ arrayBuffer: unreadable }) })
    const { context, uploadFiles } = await buildAttachmentContext([csv, pdf, broken])
    expect(context).toMatch(/^Attached file \(temporary analysis only — NOT saved\): sales\.csv\nRows: 1; fields: 2/)
    expect(uploadFiles).toEqual([pdf, broken])
  })

  it('sends every file when uploads are allowed, gives nothing for no files, and honours maxChars', async () => {
    const csv = new File(['a,b\n1,2\n'], 'sales.csv')
    expect(await buildAttachmentContext([csv], { allowUpload: true })).toEqual({ context: '', uploadFiles: [csv] })
    expect(await buildAttachmentContext([])).toEqual({ context: '', uploadFiles: [] })
    const { context } = await buildAttachmentContext([csv, csv], { maxChars: 50 })
    expect(context).toHaveLength(52)
    expect(context.endsWith('\n…')).toBe(true)
  })
})

describe('save intent', () => {
  it.each([
    ['', false],
    ['please don\'t save this file', false],
    ['Do not import or upload anything, just look', false],
    ['analyse this without saving it', false],
    ['what is in this file?', false],
    ['save this to my workspace', true],
    ['add it to the knowledge base', true],
    ['Please UPLOAD it', true],
    ['store the data please', true],
    ['index the document', true],
    ['put it in my workspace and index it', true],
    ['the workspace is busy\nAdd more charts', false],
    ['my workspace: add it', true],
    ['never mind. Save it', true],
    ['storefront sales', false],
    ['Nevertheless, save this file', true],
    ['Neverending sales: import them', true],
  ])('%j → %s', (message, expected) => {
    expect(hasSaveIntent(message)).toBe(expected)
  })
})

describe('field questions', () => {
  it.each([
    ['number', 'In orders, analyse "amount": distribution, min/max/average, and any outliers. Do not print the dataset.'],
    ['date', 'In orders, show the trend over "amount". Do not print the dataset.'],
    ['boolean', 'In orders, break down "amount" by value. Do not print the dataset.'],
    ['text', 'In orders, show the top values and counts for "amount" and what stands out. Do not print the dataset.'],
  ] as const)('%s', (kind, question) => {
    expect(fieldQuestion(PROFILE, { name: 'amount', kind })).toBe(question)
  })
})
