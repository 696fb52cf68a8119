import { startTransition, useCallback, useEffect, useState } from 'react'
import { useNavigate } from 'react-router'
import { PORTAL_URL } from '../core/settings'
import type { AgentCompletion, AgentMode } from './agent-chat-types'
import { lastInteraction, toPendingInteraction, type PendingInteraction } from './agent-interaction'
import { CHAT_SOURCE, CHAT_WORKSPACE_ID } from './chat-constants'
import type { ChatMessage } from './chat-message'
import { completedAnswer, conversationTokens, failedAnswer, unfinishedAnswer, usageTokens } from './chat-outcome'
import { HistoryRequestError, markConversationStopped } from './history-client'
import { loadSettledConversation } from './settled-conversation'
import {
  outgoingRequest,
  regenerationSource,
  withoutLastAnswer,
  type LastRequest,
  type PreparedSend,
  type SendOptions,
} from './send-request'
import { useAgentRun, type RunOutcome } from './useAgentRun'
import { useLatest } from './use-latest'

export const CONVERSATION_LOAD_FAILED_TEXT = 'Could not load this conversation'
export const CONVERSATION_MISSING_TEXT = 'This conversation no longer exists'

export function conversationPath(conversationId: string): string {
  return `/c/${encodeURIComponent(conversationId)}`
}

/**
 * The conversation on the chat page: its messages, the composer text, the notice, the running
 * request and the routine every message is sent through.
 */
export function useChatConversation(conversationId: string | undefined, mode: AgentMode) {
  const navigate = useNavigate()
  const { working, liveText, start, stop, discard, isRunning } = useAgentRun()
  const [messages, setMessages] = useState<ChatMessage[]>([])
  const [input, setInput] = useState('')
  const [notice, setNotice] = useState<string | null>(null)
  const [lastRequest, setLastRequest] = useState<LastRequest | null>(null)
  const [sessionTokens, setSessionTokens] = useState(0)
  const [pendingInteraction, setPendingInteraction] = useState<PendingInteraction | null>(null)
  /** The conversation id of the latest completion: its messages are already on screen. */
  const [receivedId, setReceivedId] = useState<string | undefined>(undefined)
  const [openedId, setOpenedId] = useState(conversationId)
  /** A notice to show on the page the route moves to (the route change clears the notice otherwise). */
  const [carriedNotice, setCarriedNotice] = useState<string | null>(null)
  const latest = useLatest({ conversationId, mode, messages, lastRequest, input })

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
      replaced = [...before, ...loaded]
      // A background update: a conversation with long answers renders in short slices of work.
      startTransition(() => {
        // Messages sent while the conversation loaded follow it instead of being replaced.
        setMessages((shown) => [...loaded, ...shown.filter((message) => !before.includes(message))])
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

  const append = useCallback((message: ChatMessage) => setMessages((shown) => [...shown, message]), [])

  /** Moves the page to the conversation the server named, without loading what is on screen. */
  const follow = useCallback(
    (received: string | undefined) => {
      const current = latest.current.conversationId
      if (!received || received === current) return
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
      append(completedAnswer(completion, receivedText))
      follow(completion.conversationId)
    },
    [append, follow],
  )

  const sendMessage = useCallback(
    (text?: string, options: SendOptions = {}) => {
      const regenerate = options.regenerate === true
      const typed = (text ?? latest.current.input).trim()
      if (isRunning() || (!regenerate && typed === '')) return
      // A text message carries no files; attachments, the decision gate and staging of files
      // settle the files, the upload permission and the message here before anything is sent.
      const prepared: PreparedSend = { text: typed, files: [], allowUpload: false, context: options.context ?? '' }
      const last = regenerationSource(latest.current.lastRequest, latest.current.messages)
      const request = outgoingRequest(prepared, regenerate, last)
      if (!request) return

      if (regenerate) {
        setMessages(withoutLastAnswer)
      } else {
        const { message, files, allowUpload, context } = request
        setLastRequest({ message, files, allowUpload, context })
        append({ role: 'user', content: typed })
        setInput('')
      }
      setNotice(null)
      setPendingInteraction(null)

      // The conversation this answer is stored in, once the server has named it.
      let storedIn = latest.current.conversationId
      const outcome: RunOutcome = {
        completed,
        failed: (message, code, receivedText) => {
          append(failedAnswer(message, code, receivedText, PORTAL_URL))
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
    [append, completed, isRunning, latest, start],
  )

  const newChat = useCallback(() => {
    discard()
    setMessages([])
    setInput('')
    setNotice(null)
    setPendingInteraction(null)
    setLastRequest(null)
    setSessionTokens(0)
    navigate('/')
  }, [discard, navigate])

  return {
    messages,
    input,
    setInput,
    notice,
    dismissNotice: useCallback(() => setNotice(null), []),
    sessionTokens,
    pendingInteraction,
    canRegenerate: regenerationSource(lastRequest, messages) !== null && !working.streaming,
    regenerate: useCallback(() => sendMessage(undefined, { regenerate: true }), [sendMessage]),
    sendMessage,
    newChat,
    stop,
    working,
    liveText,
  }
}
