import { useCallback, useRef, type RefObject } from 'react'
import { buildImportedContext } from '../data/imported-context'
import type { ImportedDataset } from '../data/imported-dataset'
import type { StagingIntent } from '../data/staging'
import { useFileStaging } from '../data/useFileStaging'
import type { ChatMessage } from './chat-message'
import type { SendOptions } from './send-request'
import type { ChatView } from './useChatConversation'

/** What the staging needs of the conversation, bound after the conversation exists. */
export interface StagingChat {
  sendMessage: (text: string, options: SendOptions) => void
  /** Reports messages of work started in `view`, on screen or into that conversation's kept record. */
  report: (view: ChatView, messages: ChatMessage[]) => void
  viewOf: () => ChatView
  rememberRequest: (text: string, files: File[]) => void
}

/**
 * The files staged for import in the chat, the datasets imported on this page and which of them
 * the agent was already told about.
 */
export function useChatStaging(chat: RefObject<StagingChat | null>) {
  /** The imported datasets the agent was given (two imports may share a source name). */
  const given = useRef(new Set<ImportedDataset>())
  const importedRef = useRef<ImportedDataset[]>([])
  /** The conversation the files were staged in: the import reports there, wherever the page is by then. */
  const stagedIn = useRef<ChatView | null>(null)
  const stillShown = () => stagedIn.current !== null && stagedIn.current === chat.current?.viewOf()

  const markGiven = (items: readonly ImportedDataset[]) => items.forEach((item) => given.current.add(item))

  const staging = useFileStaging({
    onImported(items, messages) {
      if (!stagedIn.current) return
      if (stillShown()) importedRef.current = [...importedRef.current, ...items]
      chat.current?.report(stagedIn.current, messages)
    },
    onAskImported(question, context, items) {
      // A question handed over with the files goes to the conversation they were staged in, only while it is shown.
      if (!stillShown()) return
      markGiven(items)
      chat.current?.sendMessage(question, { context, filesOverride: [], skipGate: true })
    },
    onAskWithoutSaving(text, files) {
      chat.current?.rememberRequest(text, files)
      chat.current?.sendMessage(text, { filesOverride: files, askOnly: true })
    },
  })

  /** Context of the imported datasets the agent has not been given yet; they count as given afterwards. */
  const importedContext = useCallback(() => {
    const fresh = importedRef.current.filter((item) => !given.current.has(item))
    markGiven(fresh)
    return buildImportedContext(fresh)
  }, [])

  const { stage: stageFiles, clear } = staging
  const stage = useCallback(
    (files: File[], question: string, intent: StagingIntent) => {
      stagedIn.current = chat.current?.viewOf() ?? null
      stageFiles(files, question, intent)
    },
    [chat, stageFiles],
  )

  const reset = useCallback(() => {
    clear()
    importedRef.current = []
    given.current = new Set()
  }, [clear])

  return { staging, importedContext, stage, reset }
}
