import { apiDelete, apiGet, apiPost, apiRequest } from '../core/api'
import { isRecord } from '../core/json-record'
import type { FieldKind } from './dataset-profile'

/** A column of a kept dataset. */
export interface DatasetColumn {
  name: string
  kind: FieldKind
}

/** A data source of the organisation as the service keeps it, with its true row count. */
export interface Dataset {
  /** The integration id of the source. */
  id: string
  name: string
  type: string
  rows: number
  columns: DatasetColumn[]
  importedAt: string
  /** False for a source made only of its stored records. */
  kept: boolean
}

export interface DatasetPreview {
  columns: DatasetColumn[]
  rows: unknown[][]
  totalRows: number
}

export interface ImportStart {
  organisationId: string
  /** The file's name, with its extension. */
  name: string
  type: 'csv' | 'excel'
  columns: DatasetColumn[]
  totalRows: number
  replaceId?: string
  aiFeedEnabled: boolean
  pushToKnowledge: boolean
}

const KINDS = new Set<string>(['number', 'date', 'boolean', 'text'])
const text = (value: unknown): string => (typeof value === 'string' ? value : '')
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value >= 0 ? Math.floor(value) : 0)

function columnsOf(value: unknown): DatasetColumn[] {
  if (!Array.isArray(value)) return []
  return value.flatMap((column) =>
    isRecord(column) && typeof column.name === 'string' ? [{ name: column.name, kind: (KINDS.has(text(column.kind)) ? column.kind : 'text') as FieldKind }] : [],
  )
}

/** A dataset as the service sent it; nothing when it has no id. */
export function datasetOf(value: unknown): Dataset | undefined {
  if (!isRecord(value) || typeof value.id !== 'string' || value.id === '') return undefined
  return {
    id: value.id,
    name: text(value.name) || value.id,
    type: text(value.type),
    rows: count(value.rows),
    columns: columnsOf(value.columns),
    importedAt: text(value.importedAt),
    kept: value.kept === true,
  }
}

const organisationQuery = (organisationId: string) => `organisationId=${encodeURIComponent(organisationId)}`

/** Every data source of the organisation, each once, with its true row count. */
export async function listDatasets(organisationId: string): Promise<Dataset[]> {
  const reply = await apiGet<unknown>(`/datasets?${organisationQuery(organisationId)}`)
  const datasets = isRecord(reply) && Array.isArray(reply.datasets) ? reply.datasets : []
  return datasets.flatMap((entry) => datasetOf(entry) ?? [])
}

/** The first rows of a source (at most 50) with its columns and total. */
export async function previewDataset(organisationId: string, datasetId: string, limit = 50): Promise<DatasetPreview> {
  const reply = await apiGet<unknown>(`/datasets/${encodeURIComponent(datasetId)}/preview?${organisationQuery(organisationId)}&limit=${limit}`)
  const body = isRecord(reply) ? reply : {}
  return {
    columns: columnsOf(body.columns),
    rows: Array.isArray(body.rows) ? body.rows.filter((row): row is unknown[] => Array.isArray(row)) : [],
    totalRows: count(body.totalRows),
  }
}

/** Removes a source whole: its kept table, records and configuration entry. Returns the rows removed. */
export async function deleteDataset(organisationId: string, datasetId: string): Promise<number> {
  const reply = await apiDelete<unknown>(`/datasets/${encodeURIComponent(datasetId)}?${organisationQuery(organisationId)}`)
  return isRecord(reply) ? count(reply.deletedRows) : 0
}

/** Starts an import; nothing of it is visible until it is finished. */
export async function startImport(request: ImportStart): Promise<{ importId: string; datasetId: string }> {
  const reply = await apiPost<unknown>('/datasets/imports', request)
  const body = isRecord(reply) ? reply : {}
  const importId = text(body.importId)
  if (!importId) throw new Error('The server started the import without naming it.')
  return { importId, datasetId: text(body.datasetId) }
}

const importPath = (importId: string) => `/datasets/imports/${encodeURIComponent(importId)}`

/** Adds a batch of rows, sent as its encoded request body; returns the rows the server holds so far. */
export async function sendImportRows(importId: string, body: Uint8Array<ArrayBuffer>): Promise<number> {
  const reply = await apiRequest<unknown>(`${importPath(importId)}/rows`, { method: 'POST', body })
  return isRecord(reply) ? count(reply.rowsReceived) : 0
}

/** Swaps the finished import in as the source; returns the source. */
export async function finishImport(importId: string): Promise<Dataset | undefined> {
  const reply = await apiPost<unknown>(`${importPath(importId)}/finish`)
  return isRecord(reply) ? datasetOf(reply.dataset) : undefined
}

/** Cancels an import: nothing of it is kept. */
export async function cancelImport(importId: string): Promise<void> {
  await apiDelete(importPath(importId))
}
