import { RefreshCw } from 'lucide-react'
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react'
import { useParams } from 'react-router'
import { pendingFiles } from '../data/pending-files'
import { StagingCard } from '../data/StagingCard'
import { Button } from '../ui/Button'
import { AttachButton } from './AttachButton'
import { AttachmentChips } from './AttachmentChips'
import { ChatComposer } from './ChatComposer'
import { ChatEmptyState } from './ChatEmptyState'
import { ChatHeader } from './ChatHeader'
import { ChatNotice } from './ChatNotice'
import { ChatQuestionCards } from './ChatQuestionCards'
import { rememberVerified, startsVerified } from './chat-verification'
import { ChatVerification } from './ChatVerification'
import { DropOverlay } from './DropOverlay'
import { MessageList } from './MessageList'
import { conversationPath, useChatConversation } from './useChatConversation'
import { useChatStaging, type StagingChat } from './useChatStaging'
import { useFileDrop } from './useFileDrop'
import { useComposerFocus, useEscapeToStop } from './useComposerFocus'
import { useModePreference } from './useModePreference'
import { usePersonalContext } from './usePersonalContext'
import { useQuestionFromQuery } from './useQuestionFromQuery'
import { WorkingBlock } from './WorkingBlock'

/** The chat with the agent, on "/", "/ask" and "/c/:id". */
export function ChatPage() {
  const { id: conversationId } = useParams<{ id: string }>()
  const [mode, chooseMode] = useModePreference()
  const { companyName, suggestions, dataSources } = usePersonalContext()
  const sources = useMemo(
    () => dataSources.flatMap(({ name, structured }) => (name ? [{ name, structured: structured === true }] : [])),
    [dataSources],
  )
  const [verified, setVerified] = useState(() => startsVerified())
  const stagingChat = useRef<StagingChat | null>(null)
  const { staging, importedContext, stage, reset } = useChatStaging(stagingChat)
  const chat = useChatConversation(conversationId, mode, { verified, sources, stage, importedContext, onNewChat: reset })
  const { messages, working, sendMessage, gate, report, viewOf, rememberRequest } = chat
  const endRef = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    stagingChat.current = { sendMessage: (text, options) => void sendMessage(text, options), report, viewOf, rememberRequest }
  }, [sendMessage, report, viewOf, rememberRequest])

  // Files handed over by the Data or Knowledge page are staged with the question instead of sending it.
  const takeHandedOverFiles = useCallback(
    (question: string, intent: string) => {
      const files = pendingFiles.take()
      if (files.length === 0) return false
      rememberRequest(question, files)
      stage(files, question, intent === 'knowledge' ? 'knowledge' : 'data')
      return true
    },
    [rememberRequest, stage],
  )
  useQuestionFromQuery(sendMessage, conversationId ? conversationPath(conversationId) : '/', takeHandedOverFiles)

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' })
  }, [messages, working.thinking, working.activeTools, gate.pendingDecision, chat.pendingInteraction])

  const { addAttachments } = gate
  const { showNotice } = chat
  const attach = useCallback((files: File[]) => showNotice(addAttachments(files)), [addAttachments, showNotice])
  const dragging = useFileDrop(attach)

  const busy = working.streaming || working.thinking || gate.evaluating
  const showWorking = working.thinking || working.activeTools.length > 0 || (working.streaming && !working.hasText)
  const waiting = gate.evaluating || gate.pendingDecision !== null || chat.pendingInteraction !== null || staging.staged !== null
  const isEmpty = messages.length === 0 && !working.hasText && !working.thinking && !waiting
  const send = useCallback(() => void sendMessage(), [sendMessage])
  const verify = useCallback(() => {
    rememberVerified()
    setVerified(true)
  }, [])
  const composer = useComposerFocus(working.streaming)
  useEscapeToStop(busy, chat.stop)
  const { newChat } = chat
  const { focus } = composer
  const startNewChat = useCallback(() => {
    newChat()
    focus()
  }, [newChat, focus])

  return (
    <div className="flex h-full min-h-0 flex-col">
      {dragging && <DropOverlay />}
      <ChatHeader sessionTokens={chat.sessionTokens} mode={mode} onModeChange={chooseMode} onNewChat={startNewChat} />
      {chat.notice && <ChatNotice message={chat.notice} onDismiss={chat.dismissNotice} />}
      <div className="min-h-0 flex-1 overflow-y-auto">
        {isEmpty ? (
          <ChatEmptyState companyName={companyName} suggestions={suggestions} onSuggestion={sendMessage} />
        ) : (
          <div className="mx-auto max-w-3xl space-y-6 px-4 py-6">
            <MessageList messages={messages} liveText={working.streaming ? chat.liveText : null} onAsk={sendMessage} />
            {showWorking && <WorkingBlock working={working} mode={mode} />}
            <ChatQuestionCards
              evaluating={gate.evaluating}
              busy={working.streaming || working.thinking}
              decision={gate.pendingDecision}
              onDecision={chat.answerDecision}
              interaction={chat.pendingInteraction}
              onAnswer={chat.answerInteraction}
              onIntegrationSaved={chat.integrationSaved}
              staging={
                staging.staged && (
                  <StagingCard
                    staged={staging.staged}
                    onRemoveFile={staging.removeFile}
                    onChoiceChange={staging.setChoice}
                    onImport={(replace) => void staging.runImport(replace)}
                    onCancelImport={staging.cancelImport}
                    onAskWithoutSaving={staging.askWithoutSaving}
                  />
                )
              }
            />
            {chat.canRegenerate && (
              <Button variant="ghost" size="sm" onClick={chat.regenerate}>
                <RefreshCw aria-hidden="true" className="size-4" />
                Regenerate
              </Button>
            )}
          </div>
        )}
        <div ref={endRef} />
      </div>
      <ChatComposer
        input={chat.input}
        onInputChange={chat.setInput}
        onSend={send}
        onStop={chat.stop}
        busy={busy}
        streaming={working.streaming}
        canSend={verified && (chat.input.trim() !== '' || gate.attachments.length > 0)}
        above={
          <>
            {!verified && <ChatVerification onVerified={verify} />}
            <AttachmentChips files={gate.attachments} onRemove={gate.removeAttachment} />
          </>
        }
        tools={<AttachButton disabled={busy} onFiles={attach} />}
        fieldRef={composer.fieldRef}
      />
    </div>
  )
}
