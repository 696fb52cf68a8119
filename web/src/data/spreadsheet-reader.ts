import { retryingLoader } from '../core/retrying-loader'

/** The workbook reader is a chunk of its own, fetched the first time a spreadsheet is read. */
const loadReader = retryingLoader(() => import('@e965/xlsx'))

/**
 * The first sheet of an .xlsx or .xls workbook as rows of cells: each cell its formatted display
 * text, empty cells as empty strings.
 */
export async function readFirstSheet(bytes: ArrayBuffer): Promise<string[][]> {
  const { read, utils } = await loadReader()
  const workbook = read(bytes, { type: 'array' })
  const firstName = workbook.SheetNames[0]
  const sheet = firstName === undefined ? undefined : workbook.Sheets[firstName]
  if (!sheet) return []
  return utils.sheet_to_json<string[]>(sheet, { header: 1, raw: false, defval: '' })
}
