import { agentPrompt } from './agent-prompts'
import { DEFAULT_SUGGESTIONS } from './chat-constants'

const DESCRIPTION_LENGTH = 90

/** The business description as it reads inside a sentence: trimmed, no closing punctuation, cut short. */
function descriptionPhrase(description: string): string {
  return description.trim().replace(/[.!?]+$/, '').slice(0, DESCRIPTION_LENGTH)
}

/**
 * Suggestions for the empty chat: about the first data sources when the workspace has any, else
 * about the business description, else the defaults.
 */
export function personalSuggestions(
  dataSources: readonly { name?: string }[],
  description?: string,
): readonly string[] {
  const names = dataSources
    .slice(0, 3)
    .map((source) => source.name ?? '')
    .filter((name) => name !== '')
  if (names.length > 0) {
    const [first] = names
    return [
      agentPrompt('suggestion.source.summarise', { first }),
      agentPrompt('suggestion.source.recent-change', { first }),
      agentPrompt('suggestion.source.compare', { names: names.slice(0, 2).join(' and ') }),
      agentPrompt('suggestion.source.report', { first }),
    ]
  }
  if (description && description.trim() !== '') {
    return [
      agentPrompt('suggestion.business.monitor'),
      agentPrompt('suggestion.business.connect', { description: descriptionPhrase(description) }),
      agentPrompt('suggestion.business.uploads'),
      agentPrompt('suggestion.business.briefing'),
    ]
  }
  return DEFAULT_SUGGESTIONS
}
