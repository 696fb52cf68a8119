import { buildDatasetContext } from './dataset-context'
import type { ImportedDataset } from './imported-dataset'

/** The agent's context for imported items: a note per document, the saved profile per dataset. */
export function buildImportedContext(items: readonly ImportedDataset[]): string {
  return items
    .map((item) =>
      item.headers.length === 0
        ? `Imported document (already saved — do not upload it again): ${item.sourceName}. AI Knowledge: ${item.knowledge ? 'indexed' : 'not indexed'}. Use knowledge search to answer; never print the whole document.`
        : buildDatasetContext(item, {
            ...(item.storedRows === undefined ? {} : { storedRows: item.storedRows }),
            ...(item.integrationId ? { integrationId: item.integrationId } : {}),
            aiFeed: item.aiFeed,
            knowledge: item.knowledge,
          }),
    )
    .join('\n\n')
}
