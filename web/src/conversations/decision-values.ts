import { isRecord, type JsonRecord } from '../core/json-record'
import type { ConversationState, Decision, DecisionOption, ExecutionRequest } from './decision-types'

function warn(text: string, value: unknown): void {
  console.warn(`[conversation] ${text}`, value)
}

function optionalText(record: JsonRecord, member: string): string | undefined {
  const value = record[member]
  return typeof value === 'string' && value !== '' ? value : undefined
}

function optionOf(value: unknown): DecisionOption | null {
  if (!isRecord(value) || typeof value.id !== 'string' || value.id === '' || typeof value.label !== 'string') return null
  const description = optionalText(value, 'description')
  return { id: value.id, label: value.label, ...(description ? { description } : {}) }
}

/**
 * A decision as the card shows it, from a stored draft or the decision service: a question, its
 * well-formed options (a missing list counts as none) and the free-text flag. A value without a
 * question, with an option list that is no list, or that cannot be answered at all (no option and
 * no free text) is dropped with a warning; so is each malformed option.
 */
export function decisionOf(value: unknown): Decision | null {
  if (value === null || value === undefined) return null
  if (!isRecord(value) || typeof value.question !== 'string' || value.question.trim() === '') {
    warn('dropped a decision without a question', value)
    return null
  }
  if (value.options !== undefined && !Array.isArray(value.options)) {
    warn('dropped a decision whose options are not a list', value)
    return null
  }
  const options = (value.options ?? []).flatMap((entry: unknown) => {
    const option = optionOf(entry)
    if (!option) warn('dropped a malformed decision option', entry)
    return option ? [option] : []
  })
  const allowFreeText = value.allowFreeText === true
  if (options.length === 0 && !allowFreeText) {
    warn('dropped a decision that offers no answer', value)
    return null
  }
  const detail = optionalText(value, 'detail')
  return { question: value.question, ...(detail ? { detail } : {}), options, ...(allowFreeText ? { allowFreeText } : {}) }
}

/**
 * A conversation state, from a stored draft or the service: an object whose members the chat reads
 * are of their kind (open questions a list, the approval a text, the selections an object). A state
 * that is no object is dropped; a member of the wrong kind is left out, each with a warning. The
 * other members are the server's and pass back unchanged.
 */
export function conversationStateOf(value: unknown): ConversationState | null {
  if (value === null || value === undefined) return null
  if (!isRecord(value)) {
    warn('dropped a conversation state that is not an object', value)
    return null
  }
  const state: JsonRecord = { ...value }
  const kinds: [string, (member: unknown) => boolean][] = [
    ['unresolved_questions', Array.isArray],
    ['approval_state', (member) => typeof member === 'string'],
    ['selected_options', isRecord],
  ]
  for (const [member, fits] of kinds) {
    if (state[member] === undefined || fits(state[member])) continue
    warn(`dropped the conversation state's ${member}`, state[member])
    delete state[member]
  }
  return state as ConversationState
}

function textList(value: unknown, what: string): string[] | undefined {
  if (value === undefined) return undefined
  if (Array.isArray(value) && value.every((entry) => typeof entry === 'string')) return value
  warn(`dropped the ${what} of an execution request: not a list of texts`, value)
  return undefined
}

/** The request the decision service gave to run, its members checked; nothing when it gave none or no object. */
export function executionRequestOf(value: unknown): ExecutionRequest | undefined {
  if (value === null || value === undefined) return undefined
  if (!isRecord(value)) {
    warn('dropped an execution request that is not an object', value)
    return undefined
  }
  const message = typeof value.message === 'string' ? value.message : undefined
  if (value.message !== undefined && message === undefined) warn('dropped the message of an execution request: not a text', value.message)
  const files = textList(value.files_required, 'files')
  const contexts = textList(value.contexts, 'contexts')
  return {
    ...(message !== undefined ? { message } : {}),
    ...(files ? { files_required: files } : {}),
    ...(contexts ? { contexts } : {}),
  }
}
