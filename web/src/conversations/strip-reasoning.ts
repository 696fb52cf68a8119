const REASONING_MARKER_SPAN = /<!--dify-deepseek-reasoning-->[\s\S]*?-->/gi
const CLOSED_THINK_BLOCK = /<think(?:ing)?>[\s\S]*?<\/think(?:ing)?>/gi
const UNCLOSED_THINK_BLOCK = /<think(?:ing)?>[\s\S]*$/i
const STRAY_THINK_TAG = /<\/?think(?:ing)?>/gi
const HTML_COMMENT = /<!--[\s\S]*?-->/g
const LONG_LINE_BREAK_RUN = /(?:\r?\n){3,}/g

/**
 * Removes the model's reasoning from answer text: marked reasoning comments, think blocks (an
 * unclosed one takes the rest of the text with it), stray think tags and HTML comments; then
 * collapses long runs of line breaks and trims.
 */
export function stripReasoning(text: string | null | undefined): string {
  if (!text) return ''
  return text
    .replace(REASONING_MARKER_SPAN, '')
    .replace(CLOSED_THINK_BLOCK, '')
    .replace(UNCLOSED_THINK_BLOCK, '')
    .replace(STRAY_THINK_TAG, '')
    .replace(HTML_COMMENT, '')
    .replace(LONG_LINE_BREAK_RUN, '\n\n')
    .trim()
}
