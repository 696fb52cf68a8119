import { apiGet, apiPost, apiPut } from '../core/api'
import type { ConversationState, EvaluationRequest, EvaluationResult } from './decision-types'
import { DECISION_HISTORY_LENGTH } from './decision-types'
import { conversationStateOf, decisionOf, executionRequestOf } from './decision-values'
import { isRecord } from './json-fields'

function statePath(conversationId: string): string {
  return `/conversation/state/${encodeURIComponent(conversationId)}`
}

/**
 * Asks the decision service what should happen with a request. Nothing when the service fails in
 * any way: the chat then goes on without the gate.
 */
export async function evaluateConversation(request: EvaluationRequest): Promise<EvaluationResult | undefined> {
  const body = {
    ...request,
    mode: request.mode ?? 'agent',
    history: request.history.slice(-DECISION_HISTORY_LENGTH).map(({ role, content }) => ({ role, content })),
  }
  if (body.state == null) delete body.state
  try {
    const result = await apiPost<unknown>('/conversation/evaluate', body)
    const state = isRecord(result) ? conversationStateOf(result.state) : null
    if (!isRecord(result) || !state) throw new Error('no state in the evaluation')
    const decision = decisionOf(result.decision)
    const request = executionRequestOf(result.execution_request)
    return { state, ...(decision ? { decision } : {}), ...(request ? { execution_request: request } : {}) }
  } catch {
    console.warn('[conversation] evaluate unavailable, using legacy flow')
    return undefined
  }
}

/** The server's state of a conversation, or null when there is none or it cannot be read. */
export async function getConversationState(conversationId: string): Promise<ConversationState | null> {
  try {
    const result = await apiGet<unknown>(statePath(conversationId))
    return isRecord(result) ? conversationStateOf(result.state) : null
  } catch {
    return null
  }
}

/** Records how the conversation's last run ended; failures are ignored. */
export async function setExecutionStatus(conversationId: string, status: 'completed' | 'failed'): Promise<void> {
  try {
    await apiPut(statePath(conversationId), { execution_status: status })
  } catch {
    // The status is a record for the service; the chat goes on without it.
  }
}
