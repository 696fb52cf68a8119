import type { DatasetProfile, FieldKind, FieldProfile } from './dataset-profile'

const WORDING: Record<FieldKind, [lead: string, tail: string]> = {
  number: ['analyse ', ': distribution, min/max/average, and any outliers. Do not print the dataset.'],
  date: ['show the trend over ', '. Do not print the dataset.'],
  boolean: ['break down ', ' by value. Do not print the dataset.'],
  text: ['show the top values and counts for ', ' and what stands out. Do not print the dataset.'],
}

/** The question asked when a field of a dataset card is clicked. */
export function fieldQuestion(profile: Pick<DatasetProfile, 'sourceName'>, field: Pick<FieldProfile, 'name' | 'kind'>): string {
  const [lead, tail] = WORDING[field.kind] ?? WORDING.text
  return `In ${profile.sourceName}, ${lead}"${field.name}"${tail}`
}
