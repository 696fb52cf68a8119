import { shortenText } from '../core/shorten-text'

/** Title of the notification that tells the user an answer has arrived while they were elsewhere. */
export const ANSWER_READY_TITLE = 'Answer ready'

/** The notification's body holds at most this many characters of the answer's first line. */
export const ANSWER_READY_BODY_LIMIT = 160

/** Only the start of an answer is read for its first line. */
const SCANNED_CHARACTERS = 4000

export interface FinishedAnswer {
  /** Time from sending the question to the end of the answer. */
  elapsedMs: number
  /** Whether the window had the focus when the answer ended. */
  windowFocused: boolean
}

/** An answer is announced when it took longer than the threshold and the user is not looking at the window. */
export function shouldAnnounceAnswer(answer: FinishedAnswer, thresholdMs: number): boolean {
  return !answer.windowFocused && answer.elapsedMs > thresholdMs
}

const ESCAPED = /\\([!-/:-@[-`{-~])/g
const PROTECTED_START = 0xe000

/** One line of Markdown as plain text: block markers, link targets, emphasis and code marks go. */
function plainLine(line: string): string {
  // Escaped punctuation stands for itself: set it aside while the marks are removed.
  const kept = line.replace(ESCAPED, (_match, char: string) => String.fromCharCode(PROTECTED_START + char.charCodeAt(0)))
  return kept
    .replace(/^\s*(`{3,}|~{3,}).*$/, '')
    .replace(/^\s*(#{1,6}\s+|>\s?|[-*+]\s+|\d{1,9}[.)]\s+)/, '')
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\*\*|__|~~|`|\*/g, '')
    .replace(/[\ue000-\ue07f]/g, (char) => String.fromCharCode(char.charCodeAt(0) - PROTECTED_START))
    .replace(/\s+/g, ' ')
    .trim()
}

/** The first line of the answer with text, as plain text of at most ANSWER_READY_BODY_LIMIT characters. */
export function answerReadyBody(content: string): string {
  for (const line of content.slice(0, SCANNED_CHARACTERS).split('\n')) {
    const text = plainLine(line)
    if (text !== '') return shortenText(text, ANSWER_READY_BODY_LIMIT)
  }
  return ''
}
