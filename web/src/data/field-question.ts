import { agentPrompt } from '../conversations/agent-prompts'
import type { DatasetProfile, FieldKind, FieldProfile } from './dataset-profile'

const PROMPT_OF_KIND = {
  number: 'field.number',
  date: 'field.date',
  boolean: 'field.boolean',
  text: 'field.text',
} as const satisfies Record<FieldKind, string>

/** The question asked when a field of a dataset card is clicked. */
export function fieldQuestion(profile: Pick<DatasetProfile, 'sourceName'>, field: Pick<FieldProfile, 'name' | 'kind'>): string {
  return agentPrompt(PROMPT_OF_KIND[field.kind] ?? PROMPT_OF_KIND.text, { source: profile.sourceName, field: field.name })
}
