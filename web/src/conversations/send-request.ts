import { DEFAULT_AGENT_MESSAGE } from './chat-constants'
import type { ChatMessage } from './chat-message'

/** What the last request sent, so that Regenerate can send it again. */
export interface LastRequest {
  message: string
  /** The files uploaded with the request. */
  files: File[]
  /** The attached files may be kept by the service (otherwise they are for one answer only). */
  allowUpload: boolean
  context: string
  /** The request's files (uploaded or read into the context) are for this answer only. */
  temporary?: boolean
}

export interface SendOptions {
  /** Send the last request again in place of the last answer. */
  regenerate?: boolean
  /** Context for the agent instead of the page's own. */
  context?: string
  /** Files of the request instead of the attachments. */
  filesOverride?: File[]
  /** Whether the files may be kept; otherwise decided from the message's wording. */
  allowUpload?: boolean
  /** Ask about the files only: they are never kept and the request skips the gate. */
  askOnly?: boolean
  /** Send without asking the decision service first. */
  skipGate?: boolean
  /** Add no user message (the decision's own message is on screen already). */
  skipUserMessage?: boolean
  /** The user message shown instead of the text sent. */
  userMessage?: string
}

/** The parts of a request the page has settled before it goes to the agent. */
export interface PreparedSend {
  text: string
  /** The files uploaded with the request. */
  files: File[]
  /** Every file of the request, also those read on the client into the context. */
  requestFiles: File[]
  allowUpload: boolean
  context: string
}

/** What goes to the agent. */
export interface OutgoingRequest {
  message: string
  context: string
  files: File[]
  allowUpload: boolean
  /** The files are for this answer only. */
  temporary: boolean
}

/**
 * The request to the agent: a regeneration repeats the last request; otherwise the prepared
 * message (or a default question) with its files and context. Nothing when there is no message.
 */
export function outgoingRequest(prepared: PreparedSend, regenerate: boolean, last: LastRequest | null): OutgoingRequest | null {
  const source: LastRequest = regenerate
    ? (last ?? { message: '', files: [], allowUpload: false, context: '' })
    : {
        message: prepared.text || DEFAULT_AGENT_MESSAGE,
        files: prepared.files,
        allowUpload: prepared.allowUpload,
        context: prepared.context,
        temporary: prepared.requestFiles.length > 0 && !prepared.allowUpload,
      }
  if (source.message === '') return null
  return {
    message: source.message,
    context: source.context,
    files: source.files,
    allowUpload: source.allowUpload,
    temporary: source.temporary ?? (source.files.length > 0 && !source.allowUpload),
  }
}

/** The request Regenerate repeats: the one sent last, else the last user message on screen. */
export function regenerationSource(last: LastRequest | null, messages: readonly ChatMessage[]): LastRequest | null {
  if (last?.message) return last
  const lastUser = messages.findLast((message) => message.role === 'user')
  return lastUser ? { message: lastUser.content, files: [], allowUpload: false, context: '' } : null
}

/** The conversation without its last answer, which a regeneration replaces. */
export function withoutLastAnswer(messages: readonly ChatMessage[]): ChatMessage[] {
  return messages.at(-1)?.role === 'assistant' ? messages.slice(0, -1) : [...messages]
}
