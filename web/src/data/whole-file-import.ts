import { ApiError } from '../core/api'
import { getAccountIdentity } from '../core/identity'
import type { DatasetProfile } from './dataset-profile'
import { cancelImport, finishImport, sendImportRows, startImport, type DatasetColumn } from './datasets-api'
import { importFileAsDataSource, type FileImportResult } from './file-import'
import { isImportableFileName, sourceTypeOf } from './file-kinds'
import { readRowsInBackground } from './file-rows-client'
import type { ImportProgress } from './import-progress'

/** Rows sent per request; the service takes at most 5,000. */
export const IMPORT_BATCH_ROWS = 5000

/** Said to the user when the server keeps only the first rows of a file. */
export const PARTIAL_IMPORT_NOTE = 'Imported the first 300 rows: this server keeps only part of a file'

export interface WholeFileImportOptions {
  aiFeed: boolean
  pushToKnowledge: boolean
  /** The integration id of the file source this import replaces. */
  replaceId?: string
  signal?: AbortSignal
  onProgress?: (progress: ImportProgress) => void
  /** The clock, in milliseconds. */
  now?: () => number
}

export interface WholeFileImportResult extends FileImportResult {
  /** The server kept only the first rows (it has no import of whole files). */
  partial: boolean
}

/** Raised when the user cancelled an import; nothing of the file was kept. */
export class ImportCancelled extends Error {
  constructor(fileName: string) {
    super(`Import of ${fileName} cancelled; nothing of it was kept.`)
    this.name = 'ImportCancelled'
  }
}

/**
 * Column names for the service, one per column of the file: a repeated header gets "_2", "_3", …
 * so that no column is lost. Each carries the kind the profile found for its header.
 */
export function importColumns(profile: DatasetProfile): DatasetColumn[] {
  const taken = new Set<string>()
  return profile.headers.map((header, index) => {
    let name = header
    for (let suffix = 2; taken.has(name); suffix += 1) name = `${header}_${suffix}`
    taken.add(name)
    return { name, kind: profile.fields[index]?.kind ?? 'text' }
  })
}

/**
 * Imports a whole CSV or Excel file as a data source: the service is told its columns and row count,
 * the rows follow in batches read off the page's thread, and the finish swaps the new source in at
 * once (the service then writes the source's records and configuration entry). A cancel or a
 * failure cancels the import on the service, so nothing of it is kept. A server without imports of
 * whole files (404 on the start) gets the import of the first 300 rows instead.
 */
export async function importWholeFile(file: File, profile: DatasetProfile, options: WholeFileImportOptions): Promise<WholeFileImportResult> {
  if (!isImportableFileName(file.name)) throw new Error('Only CSV and Excel files can be imported as data sources.')
  const identity = await getAccountIdentity()
  if (!identity) throw new Error('You need to be signed in to upload data.')
  if (!identity.organisationId) throw new Error('Your workspace is not ready yet. Finish onboarding first.')
  if (profile.headers.length === 0) throw new Error('The file has no header row.')
  if (profile.rowCount === 0) throw new Error('The file has no data rows.')
  const { signal, onProgress, now = Date.now } = options
  if (signal?.aborted) throw new ImportCancelled(file.name)

  const columns = importColumns(profile)
  let started: { importId: string; datasetId: string }
  try {
    started = await startImport({
      organisationId: identity.organisationId,
      name: file.name,
      type: sourceTypeOf(file.name),
      columns,
      totalRows: profile.rowCount,
      ...(options.replaceId ? { replaceId: options.replaceId } : {}),
      aiFeedEnabled: options.aiFeed,
      pushToKnowledge: options.pushToKnowledge,
    })
  } catch (error) {
    if (!(error instanceof ApiError && error.status === 404)) throw error
    const result = await importFileAsDataSource(file, options.aiFeed, options.pushToKnowledge)
    return { ...result, partial: true }
  }

  const startedAt = now()
  const report = (done: number) => onProgress?.({ fileName: file.name, done, total: profile.rowCount, startedAt, now: now() })
  try {
    report(0)
    let done = 0
    const read = await readRowsInBackground(file, columns.length, IMPORT_BATCH_ROWS, async (batch) => {
      if (signal?.aborted) throw new ImportCancelled(file.name)
      await sendImportRows(started.importId, batch.body)
      done += batch.rows
      report(done)
    })
    if (signal?.aborted) throw new ImportCancelled(file.name)
    if (read !== profile.rowCount) throw new Error(`${file.name} changed while it was imported: read it again and import it once more.`)
    const dataset = await finishImport(started.importId)
    return {
      integrationId: dataset?.id || started.datasetId,
      sourceName: profile.sourceName,
      rowCount: read,
      storedRows: read,
      headers: profile.headers,
      partial: false,
    }
  } catch (error) {
    // The service drops what it received; a failing cancel leaves that to its clean-up of unfinished imports.
    await cancelImport(started.importId).catch(() => undefined)
    throw error
  }
}
