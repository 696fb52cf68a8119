import { useCallback, useRef, type RefObject } from 'react'
import { buildImportedContext } from '../data/imported-context'
import type { ImportedDataset } from '../data/imported-dataset'
import type { StagingIntent } from '../data/staging'
import { useFileStaging } from '../data/useFileStaging'
import type { ChatMessage } from './chat-message'
import type { SendOptions } from './send-request'

/** What the staging needs of the conversation, bound after the conversation exists. */
export interface StagingChat {
  sendMessage: (text: string, options: SendOptions) => void
  appendMessages: (messages: ChatMessage[]) => void
  rememberRequest: (text: string, files: File[]) => void
}

/**
 * The files staged for import in the chat, the datasets imported on this page and which of them
 * the agent was already told about.
 */
export function useChatStaging(chat: RefObject<StagingChat | null>) {
  const given = useRef(new Set<string>())
  const importedRef = useRef<ImportedDataset[]>([])

  const markGiven = (items: readonly ImportedDataset[]) => items.forEach((item) => given.current.add(item.sourceName))

  const staging = useFileStaging({
    onImported(items, messages) {
      importedRef.current = [...importedRef.current, ...items]
      chat.current?.appendMessages(messages)
    },
    onAskImported(question, context, items) {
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
    const fresh = importedRef.current.filter((item) => !given.current.has(item.sourceName))
    markGiven(fresh)
    return buildImportedContext(fresh)
  }, [])

  const { stage: stageFiles, clear } = staging
  const stage = useCallback(
    (files: File[], question: string, intent: StagingIntent) => stageFiles(files, question, intent),
    [stageFiles],
  )

  const reset = useCallback(() => {
    clear()
    importedRef.current = []
    given.current = new Set()
  }, [clear])

  return { staging, importedContext, stage, reset }
}
