import { isRecord } from '../core/json-record'
import type { FieldKind, FieldProfile } from './dataset-profile'
import type { ImportedDataset } from './imported-dataset'

const FIELD_KINDS: readonly FieldKind[] = ['number', 'date', 'boolean', 'text']

const isText = (value: unknown): value is string => typeof value === 'string'
const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0

function fieldOf(value: unknown): FieldProfile | null {
  if (!isRecord(value) || !isText(value.name) || !FIELD_KINDS.includes(value.kind as FieldKind)) return null
  if (!isCount(value.distinct) || !isCount(value.missing) || !Array.isArray(value.top)) return null
  const top = value.top.filter((entry: unknown) => isRecord(entry) && isText(entry.value) && isCount(entry.count))
  return { ...(value as unknown as FieldProfile), top }
}

/**
 * An imported dataset as its card shows it, read back from storage: names, counts and the preview
 * of the kinds the card renders. Anything else gives null (and the card is not shown).
 */
export function importedDatasetOf(value: unknown): ImportedDataset | null {
  if (!isRecord(value) || !isText(value.sourceName) || !isCount(value.rowCount)) return null
  if (!Array.isArray(value.headers) || !value.headers.every(isText)) return null
  if (!Array.isArray(value.fields) || !Array.isArray(value.preview)) return null
  if (value.storedRows !== undefined && !isCount(value.storedRows)) return null
  const fields = value.fields.map(fieldOf)
  if (fields.some((field) => field === null)) return null
  const preview = value.preview.filter((row: unknown): row is Record<string, string> => isRecord(row) && Object.values(row).every(isText))
  return {
    sourceName: value.sourceName,
    ...(isText(value.integrationId) ? { integrationId: value.integrationId } : {}),
    rowCount: value.rowCount,
    ...(value.storedRows !== undefined ? { storedRows: value.storedRows } : {}),
    headers: value.headers,
    fields: fields as FieldProfile[],
    preview,
    aiFeed: value.aiFeed === true,
    knowledge: value.knowledge === true,
    ...(isText(value.knowledgeError) ? { knowledgeError: value.knowledgeError } : {}),
  }
}
