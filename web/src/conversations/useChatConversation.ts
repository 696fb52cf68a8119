import { startTransition, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react'
import { useNavigate } from 'react-router'
import { PORTAL_ACCOUNT_URL } from '../shell/portal'
import type { AgentCompletion, AgentMode } from './agent-chat-types'
import { lastInteraction, toPendingInteraction, type PendingInteraction } from './agent-interaction'
import { CHAT_SOURCE, CHAT_WORKSPACE_ID } from './chat-constants'
import type { ChatMessage } from './chat-message'
import { completedAnswer, conversationTokens, failedAnswer, unfinishedAnswer, usageTokens } from './chat-outcome'
import { HistoryRequestError, markConversationStopped } from './history-client'
import { agentMessageCount, clearDraftLocalMessages, keepLocalMessages, moveDraftLocalMessages, withLocalMessages } from './local-exchanges'
import { loadSettledConversation } from './settled-conversation'
import { VERIFY_FIRST_TEXT } from './verification-texts'
import {
  outgoingRequest,
  regenerationSource,
  withoutLastAnswer,
  type LastRequest,
  type PreparedSend,
  type SendOptions,
} from './send-request'
import { useAgentRun, type RunOutcome } from './useAgentRun'
import { useAnswerReadyNotice } from './useAnswerReadyNotice'
import { useDecisionAnswer } from './useDecisionAnswer'
import { useDecisionGate } from './useDecisionGate'
import { useLatest } from './use-latest'
import { useSendPreparation, type SendPreparationPage } from './useSendPreparation'

export const CONVERSATION_LOAD_FAILED_TEXT = 'Could not load this conversation'
export const CONVERSATION_MISSING_TEXT = 'This conversation no longer exists'

export function conversationPath(conversationId: string): string {
  return `/c/${encodeURIComponent(conversationId)}`
}

/** What the page adds around the conversation: the human check, the staging of files and the data sources. */
export interface ChatAdditions extends Pick<SendPreparationPage, 'stage' | 'importedContext'> {
  verified: boolean
  sources: { name: string; structured: boolean }[]
  /** Called by New Chat: the page drops what it holds of the previous conversation. */
  onNewChat: () => void
}

/** The conversation a piece of work was started in. */
export interface ChatView {
  /** Its id; none for the chat that has no id yet. */
  id: string | undefined
}

export const SAVED_CONFIGURATION_TEXT = (name: string) =>
  `I saved the secure configuration for ${name}. Do not repeat any credentials. Tell me the safest next step to verify the connection and make its data available.`

/**
 * The conversation on the chat page: its messages, the composer text, the notice, the running
 * request and the routine every message is sent through.
 */
export function useChatConversation(conversationId: string | undefined, mode: AgentMode, additions: ChatAdditions) {
  const navigate = useNavigate()
  const { working, liveText, start, stop, discard, isRunning } = useAgentRun()
  const answerNotice = useAnswerReadyNotice()
  const [messages, setMessages] = useState<ChatMessage[]>([])
  const [input, setInput] = useState('')
  const [notice, setNotice] = useState<string | null>(null)
  const [lastRequest, setLastRequest] = useState<LastRequest | null>(null)
  const [sessionTokens, setSessionTokens] = useState(0)
  const [pendingInteraction, setPendingInteraction] = useState<PendingInteraction | null>(null)
  /** The conversation id of the latest completion: its messages are already on screen. */
  const [receivedId, setReceivedId] = useState<string | undefined>(undefined)
  const [openedId, setOpenedId] = useState(conversationId)
  const gate = useDecisionGate({ conversationId, mode, messages, sources: additions.sources })
  /** A notice to show on the page the route moves to (the route change clears the notice otherwise). */
  const [carriedNotice, setCarriedNotice] = useState<string | null>(null)
  const latest = useLatest({ conversationId, mode, messages, lastRequest, input, gate, additions })
  /** The conversation on screen; replaced when another one is shown, so that work started in it can tell. */
  const viewRef = useRef<ChatView>({ id: conversationId })
  useLayoutEffect(() => {
    if (viewRef.current.id !== conversationId) viewRef.current = { id: conversationId }
  }, [conversationId])

  if (openedId !== conversationId) {
    setOpenedId(conversationId)
    setNotice(carriedNotice)
    setCarriedNotice(null)
    if (!conversationId) setMessages([])
    if (conversationId !== receivedId) setReceivedId(undefined)
  }

  useEffect(() => {
    if (!conversationId || conversationId === receivedId) return
    let active = true
    let replaced = latest.current.messages
    const show = (loaded: ChatMessage[]) => {
      if (!active) return
      const before = replaced
      // The chat's own decision and import exchanges go back where they happened.
      const merged = withLocalMessages(conversationId, loaded)
      replaced = [...before, ...merged]
      // A background update: a conversation with long answers renders in short slices of work.
      startTransition(() => {
        // Messages sent while the conversation loaded follow it instead of being replaced.
        setMessages((shown) => [...merged, ...shown.filter((message) => !before.includes(message))])
        setPendingInteraction(lastInteraction(loaded))
        setSessionTokens(conversationTokens(loaded))
      })
    }
    loadSettledConversation(conversationId, show, () => active).catch((error: unknown) => {
      if (!active) return
      if (error instanceof HistoryRequestError && error.status === 404) {
        setCarriedNotice(CONVERSATION_MISSING_TEXT)
        navigate('/', { replace: true })
        return
      }
      setNotice((error instanceof Error && error.message) || CONVERSATION_LOAD_FAILED_TEXT)
    })
    return () => {
      active = false
    }
  }, [conversationId, receivedId, latest, navigate])

  /** Shows messages; the chat's own ones are also kept for the conversation on screen. */
  const appendMessages = useCallback(
    (added: readonly ChatMessage[]) => {
      const { conversationId: shownId, messages: shown } = latest.current
      keepLocalMessages(shownId, agentMessageCount(shown), added.filter((message) => message.local))
      setMessages((current) => [...current, ...added])
    },
    [latest],
  )
  const append = useCallback((message: ChatMessage) => appendMessages([message]), [appendMessages])

  /** Reports the messages of work started in `view`: on screen while it is shown, else into its kept record. */
  const report = useCallback(
    (view: ChatView, added: readonly ChatMessage[]) => {
      const local = added.map((message) => ({ ...message, local: true }))
      if (view === viewRef.current) appendMessages(local)
      else if (view.id) keepLocalMessages(view.id, Number.MAX_SAFE_INTEGER, local)
    },
    [appendMessages],
  )

  const clearComposer = useCallback(
    (text: string, files: readonly File[]) => {
      setInput((current) => (current.trim() === text ? '' : current))
      gate.setAttachments((current) => current.filter((file) => !files.includes(file)))
    },
    [gate],
  )

  const rememberRequest = useCallback((message: string, files: File[]) => {
    setLastRequest({ message, files, allowUpload: false, context: '' })
  }, [])

  const prepare = useSendPreparation({
    gate,
    append,
    clearComposer,
    rememberRequest,
    stage: additions.stage,
    importedContext: additions.importedContext,
  })
  /** Moves the page to the conversation the server named, without loading what is on screen. */
  const follow = useCallback(
    (received: string | undefined) => {
      const current = latest.current.conversationId
      if (!received || received === current) return
      // The chat without an id got one: the same view, and its kept exchanges move along.
      if (!current) {
        viewRef.current.id = received
        moveDraftLocalMessages(received)
      }
      setReceivedId(received)
      navigate(conversationPath(received), { replace: !current })
    },
    [latest, navigate],
  )

  const completed = useCallback(
    (completion: AgentCompletion, receivedText: string) => {
      const tokens = usageTokens(completion.usage)
      if (tokens > 0) setSessionTokens((total) => total + tokens)
      if (completion.interaction) setPendingInteraction(toPendingInteraction(completion.interaction))
      const answer = completedAnswer(completion, receivedText)
      append(answer)
      const answeredIn = completion.conversationId ?? latest.current.conversationId
      answerNotice.answered(answer.content, answeredIn ? `#${conversationPath(answeredIn)}` : '#/')
      latest.current.gate.completed(completion.conversationId, latest.current.conversationId)
      follow(completion.conversationId)
    },
    [answerNotice, append, follow, latest],
  )

  const sendMessage = useCallback(
    async (text?: string, options: SendOptions = {}) => {
      const regenerate = options.regenerate === true
      const typed = (text ?? latest.current.input).trim()
      const { gate: currentGate, additions: page } = latest.current
      if (isRunning() || currentGate.isEvaluating()) return
      if (!page.verified) {
        setNotice(VERIFY_FIRST_TEXT)
        return
      }
      const taken = options.filesOverride ?? currentGate.attachments
      const hasFiles = taken.length > 0
      if (!regenerate && typed === '' && !hasFiles) return
      // The gate, the staging of files and the reading of attachments settle the message first.
      let prepared: PreparedSend = { text: '', files: [], requestFiles: [], allowUpload: false, context: '' }
      let userContent: string | null = null
      if (!regenerate) {
        setNotice(null)
        const ready = await prepare(typed, options)
        if (!ready || isRunning()) return
        prepared = {
          text: ready.message,
          files: ready.uploadFiles,
          requestFiles: ready.files,
          allowUpload: ready.allowUpload,
          context: ready.context,
        }
        userContent = ready.userContent
      }
      const last = regenerationSource(latest.current.lastRequest, latest.current.messages)
      const request = outgoingRequest(prepared, regenerate, last)
      if (!request) return

      if (regenerate) {
        setMessages(withoutLastAnswer)
      } else {
        const { message, files, allowUpload, context, temporary } = request
        setLastRequest({ message, files, allowUpload, context, temporary })
        if (userContent !== null) append({ role: 'user', content: userContent })
        clearComposer(typed, taken)
      }
      setNotice(null)
      setPendingInteraction(null)

      // The conversation this answer is stored in, once the server has named it.
      let storedIn = latest.current.conversationId
      const outcome: RunOutcome = {
        completed,
        failed: (message, code, receivedText) => {
          latest.current.gate.failed(latest.current.conversationId)
          append(failedAnswer(message, code, receivedText, PORTAL_ACCOUNT_URL))
          // The server keeps what arrived; this tells it that the user stopped it.
          if (code === 'ABORTED' && storedIn) markConversationStopped(storedIn).catch(() => undefined)
        },
        unfinished: (receivedText) => append(unfinishedAnswer(receivedText)),
        asked: (interaction) => setPendingInteraction(toPendingInteraction(interaction)),
        started: (id) => {
          storedIn = id
          // The address names the new conversation at once, so that a reload returns to it; the
          // page itself moves there when the answer completes, without re-rendering mid-answer.
          if (!latest.current.conversationId) window.history.replaceState(window.history.state, '', `#${conversationPath(id)}`)
        },
      }
      answerNotice.sent()
      void start(
        {
          message: request.message,
          context: request.context,
          temporary: request.temporary,
          conversationId: latest.current.conversationId,
          files: request.files.length > 0 ? request.files : undefined,
          source: CHAT_SOURCE,
          workspaceId: CHAT_WORKSPACE_ID,
          mode: latest.current.mode,
          ...(regenerate ? { regenerate: true } : {}),
        },
        outcome,
      )
    },
    [answerNotice, append, clearComposer, completed, isRunning, latest, prepare, start],
  )

  const answerDecision = useDecisionAnswer({
    gate,
    append,
    setNotice,
    isRunning,
    verified: additions.verified,
    send: (text, options) => void sendMessage(text, options),
    stage: additions.stage,
  })

  const answerInteraction = useCallback((text: string) => void sendMessage(text, { skipGate: true }), [sendMessage])

  const integrationSaved = useCallback(
    (name: string) => {
      setPendingInteraction(null)
      void sendMessage(SAVED_CONFIGURATION_TEXT(name), { skipGate: true })
    },
    [sendMessage],
  )

  const newChat = useCallback(() => {
    discard()
    viewRef.current = { id: undefined }
    clearDraftLocalMessages()
    latest.current.gate.reset(latest.current.conversationId)
    latest.current.additions.onNewChat()
    setMessages([])
    setInput('')
    setNotice(null)
    setPendingInteraction(null)
    setLastRequest(null)
    setSessionTokens(0)
    navigate('/')
  }, [discard, latest, navigate])

  return {
    messages,
    input,
    setInput,
    notice,
    dismissNotice: useCallback(() => setNotice(null), []),
    showNotice: setNotice,
    appendMessages,
    viewOf: useCallback(() => viewRef.current, []),
    report,
    rememberRequest,
    sessionTokens,
    pendingInteraction,
    canRegenerate: regenerationSource(lastRequest, messages) !== null && !working.streaming,
    regenerate: useCallback(() => void sendMessage(undefined, { regenerate: true }), [sendMessage]),
    sendMessage,
    gate,
    answerDecision,
    answerInteraction,
    integrationSaved,
    newChat,
    stop,
    working,
    liveText,
  }
}
