import { ID } from 'appwrite'
import { settingsUpsert } from '../core/api'
import { getAccountIdentity } from '../core/identity'
import { createDocumentWithRetry } from './document-retry'
import { NO_CREDENTIALS } from './integration-config'
import { readIntegrationConfigs } from './integration-configs'
import { INTEGRATIONS_CONFIG_KEY, type IntegrationConfig, type IntegrationDataDocument } from './integration-types'
import { isImportableFileName, sourceTypeOf, stripExtension } from './file-kinds'
import { parseTabularFile, type UserFile } from './tabular-file'

/** Rows written as records per file; the rest are only counted in the summary record. */
export const STORED_ROWS_PER_FILE = 300

export interface FileImportResult {
  integrationId: string
  sourceName: string
  rowCount: number
  storedRows: number
  headers: string[]
}

function fileConfig(id: string, sourceName: string, type: 'csv' | 'excel', aiFeed: boolean, pushToKnowledge: boolean): IntegrationConfig {
  return {
    id,
    name: sourceName,
    type,
    grantType: 'client_credentials',
    ...NO_CREDENTIALS,
    endpoints: [],
    enabled: true,
    ai_feed_enabled: aiFeed,
    push_to_knowledge: pushToKnowledge,
    lastSyncAt: new Date().toISOString(),
    lastSyncStatus: 'success',
  }
}

/**
 * Imports a CSV or Excel file as a data source: a configuration entry at the head of the
 * workspace's list, then up to 300 row records and, for longer files, a summary record. The
 * configuration list is read strictly: when it cannot be read, nothing is written, so the other
 * sources are never overwritten by a one-entry list.
 */
export async function importFileAsDataSource(file: UserFile, aiFeed: boolean, pushToKnowledge = false): Promise<FileImportResult> {
  if (!isImportableFileName(file.name)) throw new Error('Only CSV and Excel files can be imported as data sources.')
  const identity = await getAccountIdentity()
  if (!identity) throw new Error('You need to be signed in to upload data.')
  if (!identity.organisationId) throw new Error('Your workspace is not ready yet. Finish onboarding first.')
  const { headers, rows } = await parseTabularFile(file)
  if (headers.length === 0) throw new Error('The file has no header row.')
  if (rows.length === 0) throw new Error('The file has no data rows.')

  const type = sourceTypeOf(file.name)
  const sourceName = stripExtension(file.name)
  const config = fileConfig(`file_${ID.unique()}`, sourceName, type, aiFeed, pushToKnowledge)
  const current = await readIntegrationConfigs(identity, true)
  await settingsUpsert({
    userId: identity.userId,
    organisationId: identity.organisationId,
    settingKey: INTEGRATIONS_CONFIG_KEY,
    settingValue: [config, ...current.filter((entry) => entry.id !== config.id)],
  })

  const endpointId = `${type}_${file.name}`
  const record = (raw: unknown, recordKey: string, label: string): IntegrationDataDocument => ({
    integration_id: config.id,
    endpoint_id: endpointId,
    source_type: type,
    data_type: sourceName,
    organisation_id: identity.organisationId,
    raw_data: JSON.stringify(raw),
    record_key: recordKey,
    label,
    synced_at: new Date().toISOString(),
  })
  const stored = rows.slice(0, STORED_ROWS_PER_FILE)
  for (const [index, row] of stored.entries()) {
    const raw = { ...row, _rowIndex: index, _totalRows: rows.length }
    await createDocumentWithRetry(record(raw, `${endpointId}_row_${index}_${Date.now()}`, `${sourceName} - Row ${index + 1}`))
  }
  if (rows.length > STORED_ROWS_PER_FILE) {
    const summary = {
      headers,
      totalRows: rows.length,
      storedRows: stored.length,
      truncated: true,
      note: `Truncated. Showing ${stored.length} of ${rows.length} rows.`,
    }
    await createDocumentWithRetry(record(summary, `${endpointId}_summary_${Date.now()}`, `${sourceName} - Summary (${rows.length} total rows)`))
  }
  return { integrationId: config.id, sourceName, rowCount: rows.length, storedRows: stored.length, headers }
}
