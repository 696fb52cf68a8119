import { formatContextNumber } from './context-number'
import type { DatasetProfile, FieldProfile } from './dataset-profile'

/** Longest context text handed to the agent. */
export const CONTEXT_TEXT_LIMIT = 8000
const LISTED_FIELDS = 60
const TOP_SHOWN = 3
const SAMPLE_ROWS_TEMPORARY = 5
const SAMPLE_ROWS_IMPORTED = 3

export interface DatasetContextOptions {
  temporary?: boolean
  fileName?: string
  storedRows?: number
  integrationId?: string
  aiFeed?: boolean
  knowledge?: boolean
}

/** Cuts a text to `limit` characters, marking the cut with a line feed and "…". */
export function limitContextText(text: string, limit = CONTEXT_TEXT_LIMIT): string {
  return text.length > limit ? `${text.slice(0, limit)}\n…` : text
}

function fieldLine(field: FieldProfile): string {
  let line = `- ${field.name} [${field.kind}]`
  if (field.kind === 'number') {
    const [min, max, mean, sum] = [field.min, field.max, field.mean, field.sum].map((value) => formatContextNumber(value))
    line += ` min=${min} max=${max} mean=${mean} sum=${sum}`
  } else if (field.kind === 'date') {
    line += ` from=${field.first ?? '—'} to=${field.last ?? '—'}`
  } else {
    line += ` distinct=${field.distinct}`
  }
  if (field.top.length > 0) {
    line += `; top: ${field.top
      .slice(0, TOP_SHOWN)
      .map((entry) => `${entry.value} (${entry.count})`)
      .join(', ')}`
  }
  return line
}

/** The text that gives the agent a spreadsheet: its profile, a few sample rows and the rules for using it. */
export function buildDatasetContext(profile: DatasetProfile, options: DatasetContextOptions = {}): string {
  const lines = [
    options.temporary
      ? `Attached file (temporary analysis only — NOT saved): ${options.fileName || profile.sourceName}`
      : `Imported dataset (already saved — do not import it again): ${profile.sourceName}`,
    `Rows: ${profile.rowCount}${options.storedRows === undefined ? '' : ` (${options.storedRows} stored for querying)`}; fields: ${profile.headers.length}`,
  ]
  if (options.integrationId) lines.push(`Integration id: ${options.integrationId}`)
  if (options.aiFeed !== undefined) {
    lines.push(`AI Feed: ${options.aiFeed ? 'on' : 'off'}; AI Knowledge: ${options.knowledge ? 'indexed' : 'not indexed'}`)
  }
  lines.push('Field profile:')
  for (const field of profile.fields.slice(0, LISTED_FIELDS)) lines.push(fieldLine(field))
  if (profile.fields.length > LISTED_FIELDS) lines.push(`… ${profile.fields.length - LISTED_FIELDS} more fields`)
  const sampleCount = Math.min(profile.preview.length, options.temporary ? SAMPLE_ROWS_TEMPORARY : SAMPLE_ROWS_IMPORTED)
  if (sampleCount > 0) {
    lines.push(
      `Sample rows (first ${sampleCount}):\n${profile.preview
        .slice(0, sampleCount)
        .map((row) => JSON.stringify(row))
        .join('\n')}`,
    )
  }
  lines.push(
    options.temporary
      ? 'Rules: answer from this profile and the sample rows; never print the full dataset or raw rows; do not save, upload or import this file unless the user explicitly asks to.'
      : 'Rules: answer from this profile; never print the full dataset or raw rows; do not create a report unless the user explicitly asks for one.',
  )
  return limitContextText(lines.join('\n'))
}
