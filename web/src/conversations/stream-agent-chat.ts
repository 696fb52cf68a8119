import { API_URL, getAuthHeader } from '../core/api'
import { hostFetch } from '../core/host-fetch'
import { getIdentity, getOrganisationId, type Identity } from '../core/identity'
import { buildAgentChatBody } from './agent-chat-body'
import type { AgentChatCallbacks, AgentChatRequest } from './agent-chat-types'
import { completionOf } from './agent-completion'
import { createAgentEventDispatcher } from './agent-event-dispatch'
import { encodeAttachments } from './encode-attachments'
import { createEventStreamParser } from './event-stream-parser'
import { decodeJsonBody, firstText, isRecord, type Fields } from './json-fields'
import { nextTask } from './next-task'

export const REQUEST_CANCELLED_TEXT = 'Request cancelled'
export const API_UNREACHABLE_TEXT =
  'Could not reach the Halvex API. The desktop build needs this origin allowed by the API CORS policy.'
export const NO_STREAM_TEXT = 'No response stream from the API'
export const STREAM_INTERRUPTED_TEXT = 'Stream interrupted'

/** The longest stretch of event handling (about one display frame) before the page gets the main thread back. */
const SLICE_MS = 16
/** Events handled between looks at the clock: each is cheap, reading the clock for each is not. */
const CLOCK_EVERY = 32

function wasAborted(error: unknown, signal?: AbortSignal): boolean {
  return signal?.aborted === true || (error instanceof Error && error.name === 'AbortError')
}

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : ''
}

/** The request's organisation when given; another user's own organisation; else the signed-in one's. */
async function resolveOrganisationId(request: AgentChatRequest, identity: Identity): Promise<string | undefined> {
  if (request.organisationId !== undefined) return request.organisationId
  if (request.userId && request.userId !== identity.userId) return getOrganisationId(request.userId)
  return identity.organisationId
}

async function reportHttpFailure(response: Response, callbacks: AgentChatCallbacks): Promise<void> {
  const fallback = `Request failed (${response.status})`
  let body: unknown
  try {
    body = await response.json()
  } catch {
    body = { error: fallback }
  }
  const fields: Fields = isRecord(body) ? body : {}
  const code = firstText(fields.code)
  callbacks.onError?.(firstText(fields.error) ?? fallback, code)
}

async function deliverJsonAnswer(response: Response, request: AgentChatRequest, callbacks: AgentChatCallbacks) {
  const decoded = await decodeJsonBody(response)
  if (request.signal?.aborted) {
    callbacks.onError?.(REQUEST_CANCELLED_TEXT, 'ABORTED')
    return
  }
  const body: Fields = isRecord(decoded) ? decoded : {}
  const data: Fields = isRecord(body.data) ? body.data : {}
  const answer = firstText(body.answer, body.message, body.content, data.answer) ?? ''
  if (answer !== '') callbacks.onToken?.(answer)
  callbacks.onComplete?.(completionOf(body, request.conversationId))
}

async function readEventStream(
  body: ReadableStream<Uint8Array>,
  request: AgentChatRequest,
  callbacks: AgentChatCallbacks,
): Promise<void> {
  const reader = body.getReader()
  const parser = createEventStreamParser()
  const dispatcher = createAgentEventDispatcher(callbacks, request.conversationId)
  let sliceStart = performance.now()
  let handled = 0
  try {
    for (;;) {
      const { done, value } = await reader.read()
      if (done) break
      // Chunks that queued up while the page was busy all resolve at once, and one chunk can hold
      // thousands of events: hand the main thread back whenever a slice of events used its time.
      for (const event of parser.push(value)) {
        dispatcher.dispatch(event.type, event.data)
        if (++handled % CLOCK_EVERY !== 0 || performance.now() - sliceStart < SLICE_MS) continue
        await nextTask()
        request.signal?.throwIfAborted()
        sliceStart = performance.now()
      }
    }
  } catch (error) {
    if (wasAborted(error, request.signal)) callbacks.onError?.(REQUEST_CANCELLED_TEXT, 'ABORTED')
    else callbacks.onError?.(errorMessage(error) || STREAM_INTERRUPTED_TEXT, 'STREAM')
    return
  }
  if (!dispatcher.isFinished()) callbacks.onComplete?.({ conversationId: request.conversationId ?? '' })
}

/**
 * Sends one message to the agent and drives the callbacks until the answer is complete, failed or
 * stopped through the request's signal. Every outcome ends in `onComplete` or `onError`; the
 * stream is read to its end, so a late read failure may still report an error after a completion.
 * Attachments that cannot be read end the call with `onError`(message, "ATTACHMENT") before
 * anything is sent.
 */
export async function streamAgentChat(request: AgentChatRequest, callbacks: AgentChatCallbacks = {}): Promise<void> {
  const [authHeader, identity, files] = await Promise.all([
    getAuthHeader(),
    getIdentity(),
    encodeAttachments(request.files).then(
      (encoded) => ({ encoded }),
      (error: unknown) => ({ failure: errorMessage(error) || 'Could not read the attached files' }),
    ),
  ])
  if ('failure' in files) {
    callbacks.onError?.(files.failure, 'ATTACHMENT')
    return
  }
  const userId = request.userId || identity.userId
  const organisationId = await resolveOrganisationId(request, identity)
  const body = buildAgentChatBody(request, userId, organisationId, files.encoded)

  let response: Response
  try {
    response = await hostFetch(`${API_URL}/ai/chat`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...authHeader },
      credentials: 'include',
      signal: request.signal,
      body: JSON.stringify(body),
    })
  } catch (error) {
    if (wasAborted(error, request.signal)) callbacks.onError?.(REQUEST_CANCELLED_TEXT, 'ABORTED')
    else callbacks.onError?.(API_UNREACHABLE_TEXT, 'NETWORK')
    return
  }

  if (!response.ok) return reportHttpFailure(response, callbacks)
  if ((response.headers.get('Content-Type') ?? '').includes('application/json')) {
    return deliverJsonAnswer(response, request, callbacks)
  }
  if (!response.body) {
    callbacks.onError?.(NO_STREAM_TEXT, 'NO_STREAM')
    return
  }
  return readEventStream(response.body, request, callbacks)
}
