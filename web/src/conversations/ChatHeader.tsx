import { Bot, Plus } from 'lucide-react'
import { memo } from 'react'
import { Button } from '../ui/Button'
import type { AgentMode } from './agent-chat-types'
import { formatTokens } from './message-format'
import { ModeSwitch } from './ModeSwitch'

interface ChatHeaderProps {
  sessionTokens: number
  mode: AgentMode
  onModeChange: (mode: AgentMode) => void
  onNewChat: () => void
}

export const ChatHeader = memo(function ChatHeader({ sessionTokens, mode, onModeChange, onNewChat }: ChatHeaderProps) {
  return (
    <header className="flex items-center gap-3 border-b border-border px-4 py-3">
      <div className="hidden items-center gap-2 md:flex">
        <Bot aria-hidden="true" className="size-5 text-primary" />
        <h1 className="font-semibold">Halvex Agent</h1>
      </div>
      <div className="ml-auto flex items-center gap-3">
        {sessionTokens > 0 && (
          <span className="text-xs text-muted-foreground tabular-nums" title="Tokens used in this session">
            {formatTokens(sessionTokens)}
          </span>
        )}
        <ModeSwitch mode={mode} onChange={onModeChange} />
        <Button variant="outline" size="sm" title="New chat" onClick={onNewChat}>
          <Plus aria-hidden="true" className="size-4" />
          New Chat
        </Button>
      </div>
    </header>
  )
})
