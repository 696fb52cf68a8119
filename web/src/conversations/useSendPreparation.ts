import { useCallback, type RefObject } from 'react'
import { buildAttachmentContext } from '../data/attachment-context'
import { hasSaveIntent } from '../data/save-intent'
import type { StagingIntent } from '../data/staging'
import type { ChatMessage } from './chat-message'
import type { DecisionGate } from './useDecisionGate'
import type { SendOptions } from './send-request'
import { useLatest } from './use-latest'

/** Sent for files that come without a message. */
export const INSPECT_FILES_TEXT = "Inspect the attached file(s). Do not save or import them; just tell me what they contain."

/** A message ready for the agent, after the gate and the reading of attached files. */
export interface PreparedMessage {
  message: string
  /** Files sent along (the rest were read on the client into the context). */
  uploadFiles: File[]
  allowUpload: boolean
  /** The files of the request, as Regenerate repeats it. */
  files: File[]
  context: string
  /** The user's message on screen; null when none is added. */
  userContent: string | null
}

export interface SendPreparationPage {
  gate: DecisionGate
  append: (message: ChatMessage) => void
  /** Clears the composer of the text and files a message took; what was added meanwhile stays. */
  clearComposer: (text: string, files: readonly File[]) => void
  /** Remembers the files of a request that ends in a decision or a staging card, for Regenerate. */
  rememberRequest: (text: string, files: File[]) => void
  stage: (files: File[], question: string, intent: StagingIntent) => void
  /** Context of the datasets imported on this page that the agent has not seen yet. */
  importedContext: () => string
}

function attachedText(files: readonly File[]): string {
  return `Attached: ${files.map((file) => file.name).join(', ')}`
}

function joinContexts(...parts: string[]): string {
  return parts.filter((part) => part !== '').join('\n\n')
}

async function prepareMessage(page: RefObject<SendPreparationPage>, text: string, options: SendOptions): Promise<PreparedMessage | null> {
  const { gate, append, clearComposer, rememberRequest, stage, importedContext } = page.current
  const files = options.filesOverride ?? gate.attachments
  const withPermission = () => (options.askOnly ? false : (options.allowUpload ?? hasSaveIntent(text)))
  let allowUpload = withPermission()
  let message = text
  let filesToSend = files
  let gated = false

  if (!options.skipGate && !options.askOnly && gate.needsEvaluation(text, files)) {
    const evaluation = await gate.evaluate({ text, files })
    // The view moved on (New Chat, another conversation) while the service answered.
    if (!evaluation) return null
    const { result, descriptors } = evaluation
    if (result) {
      gated = true
      gate.keepForDecision(files, descriptors)
      if (result.decision) {
        if (!options.skipUserMessage) {
          append({ role: 'user', content: options.userMessage ?? (text || attachedText(files)), local: true })
          append({ role: 'assistant', content: result.decision.question, local: true })
        }
        gate.openDecision(result.decision)
        rememberRequest(text, files)
        clearComposer(text, files)
        return null
      }
      gate.openDecision(null)
      allowUpload = withPermission()
      if (result.execution_request?.message) message = result.execution_request.message
      filesToSend = gate.requiredFiles(result.execution_request?.files_required, files)
    }
  }
  if (!gated && !options.skipGate && !options.askOnly && files.length > 0) {
    // The message typed with the files is the message of the import exchange, not a question
    // asked again after the import.
    if (!options.skipUserMessage) append({ role: 'user', content: options.userMessage ?? (text || attachedText(files)), local: true })
    rememberRequest(text, files)
    clearComposer(text, files)
    stage(files, '', 'data')
    return null
  }

  const context = options.context ?? importedContext()
  if (message === '' && files.length > 0) message = INSPECT_FILES_TEXT
  const split = await buildAttachmentContext(filesToSend, { allowUpload })
  const userContent = options.skipUserMessage ? null : (options.userMessage ?? (text || attachedText(filesToSend)))
  return {
    message,
    uploadFiles: split.uploadFiles,
    allowUpload,
    files: filesToSend,
    context: joinContexts(context, split.context),
    userContent,
  }
}

/**
 * Settles what a new message sends: its files, the upload permission, the decision gate (which may
 * open a decision instead), the staging of files when the gate is unreachable, and the context.
 * Nothing when the send ends before the agent is asked.
 */
export function useSendPreparation(page: SendPreparationPage) {
  const latest = useLatest(page)
  return useCallback((text: string, options: SendOptions) => prepareMessage(latest, text, options), [latest])
}
