import { errorMessage } from '../core/error-message'
import { downloadFile } from './table-export'
import { showToast } from './toast'
import { XLSX_MIME_TYPE, xlsxWorkbook, type SheetData } from './xlsx-workbook'

/** Writes the sheets as an .xlsx file and offers it as a download; a failure (the library not loading) is shown as a toast. */
export async function downloadWorkbook(fileName: string, sheets: readonly SheetData[]): Promise<void> {
  try {
    downloadFile(fileName, await xlsxWorkbook(sheets), XLSX_MIME_TYPE)
  } catch (error) {
    await showToast('Could not write the spreadsheet', { description: errorMessage(error, 'The spreadsheet library did not load.') })
  }
}
