/** File kinds by name: what can be imported as a data source and how its source is named. */

/** True for names ending in ".csv", ".xlsx" or ".xls", in any letter case. */
export function isImportableFileName(name: string): boolean {
  return /\.(csv|xlsx|xls)$/i.test(name)
}

/** True for names ending in ".xlsx" or ".xls", in any letter case. */
export function isExcelFileName(name: string): boolean {
  return /\.(xlsx|xls)$/i.test(name)
}

/** "csv" or "excel": the source type of an importable file. */
export function sourceTypeOf(name: string): 'csv' | 'excel' {
  return isExcelFileName(name) ? 'excel' : 'csv'
}

/** The name without its last extension; the whole name when that would leave nothing. */
export function stripExtension(name: string): string {
  const dot = name.lastIndexOf('.')
  const stem = dot >= 0 ? name.slice(0, dot) : name
  return stem === '' ? name : stem
}
