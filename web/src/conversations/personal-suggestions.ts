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
      `Summarise ${first} and highlight what needs attention`,
      `What has changed recently in ${first}?`,
      `Compare performance across ${names.slice(0, 2).join(' and ')}`,
      `Create a concise report from my ${first} data`,
    ]
  }
  if (description && description.trim() !== '') {
    return [
      'What should a business like mine monitor first?',
      `Help me connect the data systems that matter for ${descriptionPhrase(description)}`,
      'What can you tell me about the data I upload?',
      'Create a first business performance briefing',
    ]
  }
  return DEFAULT_SUGGESTIONS
}
