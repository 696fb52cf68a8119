import { RefreshCw } from 'lucide-react'
import { useCallback, useEffect, useRef } from 'react'
import { useParams } from 'react-router'
import { Button } from '../ui/Button'
import { ChatComposer } from './ChatComposer'
import { ChatEmptyState } from './ChatEmptyState'
import { ChatHeader } from './ChatHeader'
import { ChatNotice } from './ChatNotice'
import { MessageList } from './MessageList'
import { conversationPath, useChatConversation } from './useChatConversation'
import { useComposerFocus, useEscapeToStop } from './useComposerFocus'
import { useModePreference } from './useModePreference'
import { usePersonalContext } from './usePersonalContext'
import { useQuestionFromQuery } from './useQuestionFromQuery'
import { WorkingBlock } from './WorkingBlock'

/** The chat with the agent, on "/", "/ask" and "/c/:id". */
export function ChatPage() {
  const { id: conversationId } = useParams<{ id: string }>()
  const [mode, chooseMode] = useModePreference()
  const { companyName, suggestions } = usePersonalContext()
  const chat = useChatConversation(conversationId, mode)
  const { messages, working, sendMessage } = chat
  const endRef = useRef<HTMLDivElement>(null)

  useQuestionFromQuery(sendMessage, conversationId ? conversationPath(conversationId) : '/')

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' })
  }, [messages, working.thinking, working.activeTools])

  const busy = working.streaming || working.thinking
  const showWorking = working.thinking || working.activeTools.length > 0 || (working.streaming && !working.hasText)
  const isEmpty = messages.length === 0 && !working.hasText && !working.thinking
  const send = useCallback(() => sendMessage(), [sendMessage])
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
      <ChatHeader sessionTokens={chat.sessionTokens} mode={mode} onModeChange={chooseMode} onNewChat={startNewChat} />
      {chat.notice && <ChatNotice message={chat.notice} onDismiss={chat.dismissNotice} />}
      <div className="min-h-0 flex-1 overflow-y-auto">
        {isEmpty ? (
          <ChatEmptyState companyName={companyName} suggestions={suggestions} onSuggestion={sendMessage} />
        ) : (
          <div className="mx-auto max-w-3xl space-y-6 px-4 py-6">
            <MessageList messages={messages} liveText={working.streaming ? chat.liveText : null} />
            {showWorking && <WorkingBlock working={working} mode={mode} />}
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
        fieldRef={composer.fieldRef}
      />
    </div>
  )
}
