/** Whether a chat message asks for its files to be saved. */

const SAVE_WORDS = 'save|saving|import|importing|upload|uploading|store|storing|index|indexing'

/** A negation followed within 40 characters of the same sentence by a save word. */
const NEGATED = new RegExp(`(?:\\b(?:do not|don't|don’t|dont|no need to|never|without)\\b)[^.!?\\n\\r]{0,40}?\\b(?:${SAVE_WORDS})\\b`, 'i')

const REQUESTS = [
  /\b(?:save|saved|import|upload|persist)\b/i,
  /\bstore (?:this|it|the file|these files|the data)\b/i,
  /\badd (?:this|it|the file|these files|the data) to\b/i,
  /\bindex (?:this|it|the file|these files|the document)\b/i,
  /\b(?:knowledge base|ai knowledge|my workspace|the workspace)\b[^\n\r]*?\b(?:add|save|import|upload|store|index)\b/i,
]

export function hasSaveIntent(message: string): boolean {
  if (message.trim() === '') return false
  if (NEGATED.test(message)) return false
  return REQUESTS.some((pattern) => pattern.test(message))
}
