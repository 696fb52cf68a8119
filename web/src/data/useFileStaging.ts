import { useCallback, useRef, useState } from 'react'
import type { ChatMessage } from '../conversations/chat-message'
import { useLatest } from '../conversations/use-latest'
import { buildImportedContext } from './imported-context'
import type { ImportedDataset } from './imported-dataset'
import { importFailureText, importResultText, importStagedFiles } from './staged-import'
import {
  ASK_WITHOUT_SAVING_TEXT,
  createStagedImport,
  profileStagedFiles,
  withoutStagedFile,
  withProfiledFiles,
  type StagedImport,
  type StagingIntent,
} from './staging'

/** An assistant message of an import, carrying the imported item's dataset card. */
export type ImportMessage = ChatMessage & { datasetCard?: ImportedDataset }

export type StagingChoice = 'analytics' | 'knowledge' | 'feed'

/** What the chat does with the outcome of the staging card. */
export interface FileStagingHandlers {
  /** Adds the imported items to the conversation's imported list and appends their messages. */
  onImported(items: ImportedDataset[], messages: ImportMessage[]): void
  /** Sends the staged question with the imported items' context, no files, without the evaluation step. */
  onAskImported(question: string, context: string, items: ImportedDataset[]): void
  /** Sends `text` with the files as a temporary analysis: nothing is uploaded or saved. */
  onAskWithoutSaving(text: string, files: File[]): void
}

export interface FileStaging {
  staged: StagedImport | null
  /** Stages files (replacing any staged import) and profiles the spreadsheets among them. */
  stage(files: readonly File[], question?: string, intent?: StagingIntent): void
  removeFile(index: number): void
  setChoice(choice: StagingChoice, value: boolean): void
  /** The "Import" action; with `replace`, sources of the same name are replaced ("Replace <name>"), else kept beside. */
  runImport(replace?: boolean): Promise<void>
  /** Cancels the running import. */
  cancelImport(): void
  /** The "Ask about it without saving" action. */
  askWithoutSaving(): void
  clear(): void
}

/** The chat's staged import (at most one) and the staging card's actions. */
export function useFileStaging(handlers: FileStagingHandlers): FileStaging {
  const [staged, setStagedState] = useState<StagedImport | null>(null)
  const current = useRef<StagedImport | null>(null)
  const setStaged = useCallback((next: StagedImport | null) => {
    current.current = next
    setStagedState(next)
  }, [])
  const handlersRef = useLatest(handlers)
  const session = useRef(0)

  const stage = useCallback(
    (files: readonly File[], question = '', intent: StagingIntent = 'data') => {
      const created = createStagedImport(files, question, intent)
      session.current += 1
      const mine = session.current
      setStaged(created)
      void profileStagedFiles(created.files).then((profiled) => {
        // Profiles apply only while this staged import is still shown; removed files stay removed.
        const latest = current.current
        if (!latest || session.current !== mine) return
        const kept = profiled.filter((entry) => latest.files.some((file) => file.file === entry.file))
        setStaged(withProfiledFiles(latest, kept))
      })
    },
    [setStaged],
  )

  const removeFile = useCallback(
    (index: number) => {
      if (current.current) setStaged(withoutStagedFile(current.current, index))
    },
    [setStaged],
  )

  const setChoice = useCallback(
    (choice: StagingChoice, value: boolean) => {
      if (current.current) setStaged({ ...current.current, [choice]: value })
    },
    [setStaged],
  )

  const running = useRef<AbortController | null>(null)

  const runImport = useCallback(
    async (replace = false) => {
      const start = current.current
      if (!start || start.busy) return
      if (!start.analytics && !start.knowledge) {
        setStaged({ ...start, error: 'Choose Analytics, AI Knowledge, or both.' })
        return
      }
      setStaged({ ...start, busy: true, error: '' })
      const controller = new AbortController()
      running.current = controller
      const { imported, failures } = await importStagedFiles(start, {
        replace,
        signal: controller.signal,
        onProgress: (progress) => {
          if (current.current) setStaged({ ...current.current, progress })
        },
      })
      running.current = null
      if (imported.length === 0) {
        const latest = current.current
        if (latest) setStaged({ ...latest, busy: false, progress: undefined, error: failures.length > 0 ? failures.join(' ') : 'Nothing was imported.' })
        return
      }
      const messages: ImportMessage[] = imported.map((item) => ({ role: 'assistant', content: importResultText(item), datasetCard: item }))
      if (failures.length > 0) messages.push({ role: 'assistant', content: importFailureText(failures), error: true })
      handlersRef.current.onImported(imported, messages)
      setStaged(null)
      if (start.question) handlersRef.current.onAskImported(start.question, buildImportedContext(imported), imported)
    },
    [setStaged, handlersRef],
  )

  const cancelImport = useCallback(() => running.current?.abort(), [])

  const askWithoutSaving = useCallback(() => {
    const start = current.current
    if (!start || start.busy) return
    setStaged(null)
    handlersRef.current.onAskWithoutSaving(
      start.question || ASK_WITHOUT_SAVING_TEXT,
      start.files.map((entry) => entry.file),
    )
  }, [setStaged, handlersRef])

  const clear = useCallback(() => {
    session.current += 1
    setStaged(null)
  }, [setStaged])

  return { staged, stage, removeFile, setChoice, runImport, cancelImport, askWithoutSaving, clear }
}
