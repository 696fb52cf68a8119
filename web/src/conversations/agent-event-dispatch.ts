import type { AgentChatCallbacks } from './agent-chat-types'
import { streamCompletionOf } from './agent-completion'
import { asText, finiteNumber, type Fields } from './json-fields'

const TEXT_PIECE_EVENTS = new Set(['message', 'token', 'delta'])
const COMPLETION_EVENTS = new Set(['complete', 'done'])
const NOTIFY_ONLY_EVENTS = new Set(['session.started', 'session.completed', 'interaction.required', 'conversation.started'])

function optionalText(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined
}

function optionalBoolean(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined
}

/**
 * Turns the events of one answer into callback calls. The server may stream text pieces
 * ("message", "token", "delta" with `content`), growing snapshots (any other event with `answer`),
 * or both; `onToken` always receives only the new text. The first "complete"/"done" or "error"
 * ends the answer; later completions are ignored, later text pieces still arrive.
 */
export function createAgentEventDispatcher(callbacks: AgentChatCallbacks, requestConversationId?: string) {
  let answerSoFar = ''
  let completed = false

  function appendPiece(content: unknown): void {
    if (typeof content !== 'string' || content === '') return
    answerSoFar += content
    callbacks.onToken?.(content)
  }

  function applySnapshot(answer: unknown): void {
    const snapshot = asText(answer)
    if (completed || snapshot === undefined || snapshot.length <= answerSoFar.length) return
    const tail = snapshot.slice(answerSoFar.length)
    answerSoFar = snapshot
    callbacks.onToken?.(tail)
  }

  function dispatch(type: string, event: Fields): void {
    if (TEXT_PIECE_EVENTS.has(type)) return appendPiece(event.content)
    if (COMPLETION_EVENTS.has(type)) {
      if (completed) return
      completed = true
      return callbacks.onComplete?.(streamCompletionOf(event, requestConversationId))
    }
    if (NOTIFY_ONLY_EVENTS.has(type)) return callbacks.onEvent?.(type, event)
    switch (type) {
      case 'thinking':
        return callbacks.onThinking?.()
      case 'tool_start':
        return callbacks.onToolStart?.(asText(event.tool) ?? '')
      case 'tool_complete':
        return callbacks.onToolComplete?.(asText(event.tool) ?? '', Boolean(event.success))
      case 'plan.created':
        callbacks.onEvent?.(type, event)
        return callbacks.onPlan?.({
          tools: Array.isArray(event.tools) ? event.tools : [],
          maxIterations: finiteNumber(event.maxIterations),
        })
      case 'tool.progress':
        callbacks.onEvent?.(type, event)
        return callbacks.onProgress?.({
          tool: asText(event.tool) ?? '',
          status: optionalText(event.status),
          ok: optionalBoolean(event.ok),
          elapsedMs: finiteNumber(event.elapsedMs),
          error: optionalText(event.error),
        })
      case 'finding.created':
        callbacks.onEvent?.(type, event)
        return callbacks.onFinding?.({
          title: asText(event.title) ?? '',
          severity: optionalText(event.severity),
          status: optionalText(event.status),
          tool: optionalText(event.tool),
        })
      case 'error':
        completed = true
        return callbacks.onError?.(
          optionalText(event.error) || 'The agent returned an error',
          asText(event.code),
        )
      default:
        if (event.answer !== undefined && event.answer !== null) applySnapshot(event.answer)
    }
  }

  return {
    dispatch,
    /** Whether a completion or an "error" event has ended the answer. */
    isFinished: (): boolean => completed,
  }
}
