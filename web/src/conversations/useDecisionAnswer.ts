import { useCallback, type RefObject } from 'react'
import { filesNamed } from './attachment-rules'
import type { StagingIntent } from '../data/staging'
import type { ChatMessage } from './chat-message'
import type { ExecutionRequest, ConversationState } from './decision-types'
import type { SendOptions } from './send-request'
import type { DecisionGate } from './useDecisionGate'
import { useLatest } from './use-latest'
import { VERIFY_FIRST_TEXT } from './verification-texts'

export const DECISION_UNAVAILABLE_TEXT = 'The decision service is unavailable right now. Please try again.'
export const CANCELLED_TEXT = 'Cancelled — nothing was saved or changed.'

export interface DecisionAnswerPage {
  gate: DecisionGate
  append: (message: ChatMessage) => void
  setNotice: (text: string | null) => void
  isRunning: () => boolean
  /** Whether messages may be sent (a web deployment's human check was passed). */
  verified: boolean
  send: (text: string, options: SendOptions) => void
  stage: (files: File[], question: string, intent: StagingIntent) => void
}

/** Whether the user let the attached data be kept (in analytics or the knowledge base). */
export function keepsData(state: ConversationState, request: ExecutionRequest): boolean {
  const usage = state.selected_options?.usage
  if (typeof usage === 'string' && usage !== 'conversation') return true
  return (request.contexts ?? []).some((context) => context === 'organisational' || context === 'knowledge')
}

async function answerDecision(page: RefObject<DecisionAnswerPage>, id: string, label: string): Promise<void> {
  const { gate, append, setNotice, isRunning, send, stage, verified } = page.current
  if (gate.isEvaluating() || isRunning()) return
  // Answering records the choice with the service: not before the request it approves can be sent.
  if (!verified) {
    setNotice(VERIFY_FIRST_TEXT)
    return
  }
  setNotice(null)
  const evaluation = await gate.evaluate({ text: '', option: id, files: [] })
  // The view moved on (New Chat, another conversation) while the service answered.
  if (!evaluation) return
  const { result } = evaluation
  if (!result) {
    setNotice(DECISION_UNAVAILABLE_TEXT)
    return
  }
  if (result.decision) {
    append({ role: 'user', content: label, local: true })
    append({ role: 'assistant', content: result.decision.question, local: true })
    gate.openDecision(result.decision)
    return
  }
  gate.openDecision(null)
  const request = result.execution_request
  if (!request || result.state.approval_state === 'denied') {
    append({ role: 'user', content: label, local: true })
    append({ role: 'assistant', content: CANCELLED_TEXT, local: true })
    gate.forgetDecisionFiles()
    gate.setAttachments([])
    return
  }
  const required = request.files_required ?? []
  const waiting = gate.decisionFileList()
  const files = required.length > 0 ? filesNamed(required, waiting) : waiting
  if (files.length < required.length) {
    setNotice(`Please re-attach ${required.join(', ')} to continue.`)
    return
  }
  const message = request.message ?? ''
  if (keepsData(result.state, request) && files.length > 0) {
    append({ role: 'user', content: label, local: true })
    gate.forgetDecisionFiles()
    const knowledgeOnly = (request.contexts ?? []).includes('knowledge') && !(request.contexts ?? []).includes('organisational')
    // The message typed with the files is this exchange's message, on screen already: it is not
    // asked again after the import.
    stage(files, '', knowledgeOnly ? 'knowledge' : 'data')
    return
  }
  send(message, { filesOverride: files, skipGate: true, userMessage: label, allowUpload: keepsData(result.state, request) })
}

/**
 * Answers the open decision with an option id (or the user's own words) and its label: another
 * decision, a cancellation, or the request to run. Files the user chose to keep go to the staging
 * card, where nothing is saved until the user imports them.
 */
export function useDecisionAnswer(page: DecisionAnswerPage) {
  const latest = useLatest(page)
  return useCallback((id: string, label: string) => void answerDecision(latest, id, label), [latest])
}
