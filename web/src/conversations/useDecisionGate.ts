import { useCallback, useEffect, useRef, useState } from 'react'
import type { AgentMode } from './agent-chat-types'
import { ACTION_VERB_PATTERN } from './action-verbs'
import { acceptAttachments, filesNamed } from './attachment-rules'
import { describeAttachments } from './describe-attachments'
import type { ChatMessage } from './chat-message'
import { clearConversationDraft, loadConversationDraft, saveConversationDraft } from './conversation-drafts'
import { evaluateConversation, getConversationState, setExecutionStatus } from './decision-client'
import { DECISION_HISTORY_LENGTH, type AttachmentDescriptor, type ConversationState, type Decision, type EvaluationResult } from './decision-types'
import { useLatestCall } from '../core/latest-call'
import { useLatest } from './use-latest'

/** What the gate reads of the page: its conversation and messages. */
export interface GateContext {
  conversationId: string | undefined
  mode: AgentMode
  messages: readonly ChatMessage[]
  sources: { name: string; structured: boolean }[]
}

/** One evaluation as `sendMessage` asks for it. */
export interface GateRequest {
  text: string
  option?: string
  files: File[]
}

/**
 * The decision gate of the chat: the attachments for the next message, the open decision with its
 * files, the conversation's decision state (kept as a draft across reloads) and the evaluation calls.
 */
export function useDecisionGate(context: GateContext) {
  const [attachments, setAttachments] = useState<File[]>([])
  const [pendingDecision, setPendingDecision] = useState<Decision | null>(null)
  const [conversationState, setConversationState] = useState<ConversationState | null>(null)
  const [evaluating, setEvaluating] = useState(false)
  const decisionFiles = useRef(new Map<string, File>())
  const lastDescriptors = useRef<AttachmentDescriptor[]>([])
  const latestState = useRef<ConversationState | null>(null)
  const evaluatingRef = useRef(false)
  /** The conversation id that the latest completion gave: its draft is already in place. */
  const receivedId = useRef<string | undefined>(undefined)
  const latest = useLatest({ context, attachments, pendingDecision, conversationState })
  const evaluations = useLatestCall()
  const endEvaluation = useCallback(() => {
    evaluatingRef.current = false
    setEvaluating(false)
  }, [])
  /** Drops the evaluation under way, if any: its answer belongs to a view that is gone. */
  const dropEvaluation = useCallback(() => {
    evaluations.cancel()
    endEvaluation()
  }, [evaluations, endEvaluation])

  const addAttachments = useCallback((picked: File[]): string | null => {
    const { attachments: next, refused } = acceptAttachments(latest.current.attachments, picked)
    setAttachments(next)
    return refused
  }, [latest])

  const removeAttachment = useCallback((file: File) => setAttachments((current) => current.filter((kept) => kept !== file)), [])

  const rememberState = useCallback((state: ConversationState | null) => {
    setConversationState(state)
    latestState.current = state
  }, [])

  /** Whether a message must pass the decision service before it is sent. */
  const needsEvaluation = useCallback(
    (text: string, files: readonly File[]) =>
      files.length > 0 ||
      latest.current.pendingDecision !== null ||
      decisionFiles.current.size > 0 ||
      (latest.current.context.mode === 'agent' && ACTION_VERB_PATTERN.test(text)),
    [latest],
  )

  /**
   * Calls the decision service and keeps its state and draft; no result when it is unreachable.
   * Null when the view moved on meanwhile (New Chat, another conversation): the answer is dropped.
   */
  const evaluate = useCallback(
    async ({ text, option, files }: GateRequest): Promise<{ result: EvaluationResult | undefined; descriptors: AttachmentDescriptor[] } | null> => {
      const { context: page, conversationState: state } = latest.current
      const current = evaluations.begin()
      evaluatingRef.current = true
      setEvaluating(true)
      try {
        const descriptors = files.length > 0 ? await describeAttachments(files) : lastDescriptors.current
        const result = await evaluateConversation({
          message: text,
          option,
          conversationId: page.conversationId,
          workspaceId: 'all',
          mode: page.mode,
          attachments: descriptors,
          sources: page.sources,
          state,
          history: page.messages.slice(-DECISION_HISTORY_LENGTH).map(({ role, content }) => ({ role, content })),
        })
        if (!current()) return null
        if (result) {
          rememberState(result.state)
          saveConversationDraft(page.conversationId, result.state, result.decision ?? null)
        }
        return { result, descriptors }
      } finally {
        // A dropped evaluation was already ended by what dropped it; a newer one may be running.
        if (current()) endEvaluation()
      }
    },
    [endEvaluation, evaluations, latest, rememberState],
  )

  /** Keeps the files (by name) and descriptors of an evaluation for the decision that follows. */
  const keepForDecision = useCallback((files: readonly File[], descriptors: AttachmentDescriptor[]) => {
    if (files.length > 0) decisionFiles.current = new Map(files.map((file) => [file.name, file]))
    if (descriptors.length > 0) lastDescriptors.current = descriptors
  }, [])

  /** The files a run needs: the named ones among the decision files and `files`, else `files` unchanged. */
  const requiredFiles = useCallback(
    (names: readonly string[] | undefined, files: File[]): File[] => {
      if (!names || names.length === 0) return files
      const found = filesNamed(names, [...decisionFiles.current.values()], files)
      return found.length > 0 ? found : files
    },
    [],
  )

  const openDecision = useCallback((decision: Decision | null) => setPendingDecision(decision), [])

  const forgetDecisionFiles = useCallback(() => {
    decisionFiles.current = new Map()
    lastDescriptors.current = []
  }, [])

  /** After a completion: the files are used; a new conversation takes the state over as its draft. */
  const completed = useCallback(
    (newId: string | undefined, currentId: string | undefined) => {
      forgetDecisionFiles()
      if (newId && newId !== currentId) {
        receivedId.current = newId
        saveConversationDraft(newId, latestState.current, null)
        clearConversationDraft(undefined)
        void setExecutionStatus(newId, 'completed')
      } else if (currentId) {
        void setExecutionStatus(currentId, 'completed')
      }
    },
    [forgetDecisionFiles],
  )

  const failed = useCallback((currentId: string | undefined) => {
    if (currentId) void setExecutionStatus(currentId, 'failed')
  }, [])

  const reset = useCallback(
    (currentId: string | undefined) => {
      dropEvaluation()
      setAttachments([])
      setPendingDecision(null)
      rememberState(null)
      forgetDecisionFiles()
      clearConversationDraft(currentId)
    },
    [dropEvaluation, forgetDecisionFiles, rememberState],
  )

  // Opening a conversation brings back its draft; the server's state wins, and a decision stays
  // open only while the server still lists open questions.
  const { conversationId } = context
  useEffect(() => {
    if (conversationId && conversationId === receivedId.current) return
    // Another conversation: the one the completion named is no longer on screen, and coming back
    // to it later loads its own draft.
    receivedId.current = undefined
    dropEvaluation()
    const draft = loadConversationDraft(conversationId)
    rememberState(draft.state)
    setPendingDecision(draft.decision)
    if (!conversationId) return
    let active = true
    void getConversationState(conversationId).then((state) => {
      if (!active || !state) return
      rememberState(state)
      if (!Array.isArray(state.unresolved_questions) || state.unresolved_questions.length === 0) setPendingDecision(null)
    })
    return () => {
      active = false
    }
  }, [conversationId, dropEvaluation, rememberState])

  return {
    attachments,
    setAttachments,
    addAttachments,
    removeAttachment,
    pendingDecision,
    openDecision,
    conversationState,
    evaluating,
    isEvaluating: useCallback(() => evaluatingRef.current, []),
    needsEvaluation,
    evaluate,
    keepForDecision,
    requiredFiles,
    decisionFileList: useCallback(() => [...decisionFiles.current.values()], []),
    forgetDecisionFiles,
    completed,
    failed,
    reset,
  }
}

export type DecisionGate = ReturnType<typeof useDecisionGate>
