import { MessageCircleQuestion } from 'lucide-react'
import { IntegrationSetupCard } from '../data/IntegrationSetupCard'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import type { PendingInteraction } from './agent-interaction'

interface AgentQuestionCardProps {
  interaction: PendingInteraction
  /** Sends the chosen option's text as the user's answer. */
  onAnswer: (text: string) => void
  /** The secure setup form saved a configuration under this name. */
  onIntegrationSaved: (name: string) => void
}

/** The agent's own question: the secure setup form, or a box with one button per option. */
export function AgentQuestionCard({ interaction, onAnswer, onIntegrationSaved }: AgentQuestionCardProps) {
  if (interaction.kind === 'integration_setup' && interaction.integration !== undefined) {
    return <IntegrationSetupCard question={interaction.question} integration={interaction.integration} onSaved={onIntegrationSaved} />
  }
  const title = interaction.kind === 'approval' ? 'Confirmation needed' : 'A quick question'
  return (
    <Card role="group" aria-label={title} className="space-y-3 p-4">
      <div className="flex items-center gap-2">
        <MessageCircleQuestion aria-hidden="true" className="size-4 text-primary" />
        <h3 className="text-sm font-semibold">{title}</h3>
      </div>
      <p className="text-sm">{interaction.question}</p>
      {interaction.options.length > 0 && (
        <div className="flex flex-wrap gap-2">
          {interaction.options.map((option, index) => (
            <Button key={index} size="sm" variant={index === 0 ? 'primary' : 'outline'} onClick={() => onAnswer(option)}>
              {option}
            </Button>
          ))}
        </div>
      )}
    </Card>
  )
}
