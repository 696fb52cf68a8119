import type { ReactNode } from 'react'
import { Spinner } from '../ui/Spinner'
import type { PendingInteraction } from './agent-interaction'
import { AgentQuestionCard } from './AgentQuestionCard'
import { DecisionCard } from './DecisionCard'
import type { Decision } from './decision-types'

interface ChatQuestionCardsProps {
  evaluating: boolean
  /** A request streams or live text is shown: no card then. */
  busy: boolean
  decision: Decision | null
  onDecision: (id: string, label: string) => void
  interaction: PendingInteraction | null
  onAnswer: (text: string) => void
  onIntegrationSaved: (name: string) => void
  /** The staging card, shown when no decision and no agent question is open. */
  staging?: ReactNode
}

/** What waits for the user below the messages: the decision, the agent's question or the staged files. */
export function ChatQuestionCards(props: ChatQuestionCardsProps) {
  const { evaluating, busy, decision, interaction } = props
  if (evaluating) {
    return (
      <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
        <Spinner />
        Understanding your request...
      </p>
    )
  }
  if (busy) return null
  return (
    <>
      {decision && <DecisionCard decision={decision} busy={false} onSelect={props.onDecision} />}
      {!decision && !interaction && props.staging}
      {interaction && <AgentQuestionCard interaction={interaction} onAnswer={props.onAnswer} onIntegrationSaved={props.onIntegrationSaved} />}
    </>
  )
}
