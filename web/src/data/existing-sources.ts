import { getAccountIdentity } from '../core/identity'
import { listDatasets } from './datasets-api'
import { stripExtension } from './file-kinds'

/** A file source already in the workspace under a staged file's name. */
export interface ExistingSource {
  id: string
  name: string
  rows: number
}

const FILE_TYPES = new Set(['csv', 'excel'])

/**
 * The workspace's file sources by source name (the file name without its extension), for the
 * names asked about. Empty when the server cannot list its datasets: nothing is then offered for
 * replacing.
 */
export async function existingFileSources(sourceNames: readonly string[]): Promise<Map<string, ExistingSource>> {
  const found = new Map<string, ExistingSource>()
  if (sourceNames.length === 0) return found
  try {
    const identity = await getAccountIdentity()
    if (!identity?.organisationId) return found
    const wanted = new Set(sourceNames)
    for (const dataset of await listDatasets(identity.organisationId)) {
      const name = stripExtension(dataset.name)
      if (FILE_TYPES.has(dataset.type) && wanted.has(name) && !found.has(name)) found.set(name, { id: dataset.id, name, rows: dataset.rows })
    }
  } catch {
    // No list: every file is imported as a new source.
  }
  return found
}
