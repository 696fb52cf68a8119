import { errorMessage } from '../core/error-message'
import { stripExtension } from './file-kinds'
import type { ImportedDataset } from './imported-dataset'
import { uploadFileToKnowledge } from './knowledge-upload'
import type { ImportProgress } from './import-progress'
import type { StagedImport } from './staging'
import { ImportCancelled, importWholeFile, PARTIAL_IMPORT_NOTE } from './whole-file-import'

export interface StagedImportOutcome {
  imported: ImportedDataset[]
  /** "<file name>: <error>" per file whose analytics import failed. */
  failures: string[]
}

export interface StagedImportOptions {
  /** Replace the sources of the same name instead of adding new ones beside them. */
  replace?: boolean
  signal?: AbortSignal
  onProgress?: (progress: ImportProgress) => void
}

/**
 * Imports the staged files one after another as chosen: analytics for profiled files (the whole
 * file), knowledge for any file. A failed analytics import fails its file and the next file goes
 * on; a cancel stops there. A failed knowledge upload is recorded on the item without failing it.
 */
export async function importStagedFiles(staged: StagedImport, options: StagedImportOptions = {}): Promise<StagedImportOutcome> {
  const imported: ImportedDataset[] = []
  const failures: string[] = []
  for (const { file, profile, existing } of staged.files) {
    const toAnalytics = Boolean(profile) && staged.analytics
    const toKnowledge = staged.knowledge
    if (!toAnalytics && !toKnowledge) continue
    const item: ImportedDataset = {
      sourceName: profile?.sourceName ?? stripExtension(file.name),
      rowCount: profile?.rowCount ?? 0,
      headers: profile?.headers ?? [],
      fields: profile?.fields ?? [],
      preview: profile?.preview ?? [],
      aiFeed: toAnalytics && staged.feed,
      knowledge: false,
    }
    try {
      if (toAnalytics && profile) {
        const result = await importWholeFile(file, profile, {
          aiFeed: staged.feed,
          pushToKnowledge: staged.knowledge,
          ...(options.replace && existing ? { replaceId: existing.id } : {}),
          ...(options.signal ? { signal: options.signal } : {}),
          ...(options.onProgress ? { onProgress: options.onProgress } : {}),
        })
        Object.assign(item, {
          integrationId: result.integrationId,
          storedRows: result.storedRows,
          rowCount: result.rowCount,
          headers: result.headers,
          ...(result.partial ? { partial: true } : {}),
        })
      }
    } catch (error) {
      if (error instanceof ImportCancelled) {
        failures.push(error.message)
        break
      }
      failures.push(`${file.name}: ${errorMessage(error, 'Import failed')}`)
      continue
    }
    if (toKnowledge) {
      try {
        await uploadFileToKnowledge(file)
        item.knowledge = true
      } catch (error) {
        item.knowledgeError = errorMessage(error, 'Could not upload to AI Knowledge.')
      }
    }
    imported.push(item)
  }
  return { imported, failures }
}

/** The assistant message that carries an imported item's dataset card. */
export function importResultText(item: ImportedDataset): string {
  let text: string
  if (item.headers.length === 0) {
    text = item.knowledge ? `Added **${item.sourceName}** to AI Knowledge.` : `Could not add **${item.sourceName}** to AI Knowledge.`
  } else {
    const rows = item.storedRows === undefined ? `${item.rowCount} rows` : `${item.storedRows} of ${item.rowCount} rows`
    const modes = [item.integrationId ? 'Analytics' : '', item.knowledge ? 'AI Knowledge' : ''].filter(Boolean)
    text = `Imported **${item.sourceName}** — ${rows}, ${item.headers.length} fields${modes.length > 0 ? ` · ${modes.join(' + ')}` : ''}.`
  }
  if (item.partial) text += `\n\n${PARTIAL_IMPORT_NOTE}.`
  if (item.knowledgeError) text += `\n\nAI Knowledge: ${item.knowledgeError}`
  if (item.headers.length > 0) text += '\n\nClick a field below to ask about it, or ask your own question.'
  return text
}

/** The error message listing the files that could not be imported. */
export function importFailureText(failures: readonly string[]): string {
  return ['Some files could not be imported:', ...failures].join('\n')
}
