/** A fence opener indented at most three spaces; a backtick fence's info text holds no backtick. */
const FENCE_OPENER = /^( {0,3})(?:(`{3,})[^`]*|(~{3,}).*)$/
const FENCE_CLOSER = /^( *)(`{3,}|~{3,})\s*$/
/** Raw HTML blocks that run across blank lines until their end marker, with that marker. */
const HTML_SPANS: readonly (readonly [RegExp, RegExp])[] = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
]
/** A line starting a bullet or ordered list item outside any other container. */
const LIST_ITEM = /^ {0,3}(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/
/** A link reference or footnote definition, possibly inside a quote or list item: it applies to the whole document. */
const DEFINITION = /^[ \t>*+\-\d.)]*\[[^\]]{1,999}\]:/m

interface Fence {
  marker: string
  indent: number
}

function fenceOpenedBy(line: string): Fence | null {
  const match = FENCE_OPENER.exec(line)
  if (!match) return null
  return { marker: match[2] ?? match[3], indent: match[1].length }
}

function closesFence(line: string, fence: Fence): boolean {
  const match = FENCE_CLOSER.exec(line)
  return match !== null && match[1].length <= fence.indent + 3 && match[2][0] === fence.marker[0] && match[2].length >= fence.marker.length
}

/**
 * Splits Markdown into consecutive blocks that render, one after another, exactly as the whole
 * text does, so a long answer can parse and render block by block and keep finished blocks as
 * they are. A split falls only on blank lines that no construct runs across: outside fenced
 * code and multi-line raw HTML, before a line starting in the first column (which ends any list,
 * quote or indented code before it) unless that line is a list item that may continue a list of
 * the block before. A text with link reference or footnote definitions is one block, since those
 * apply across the whole document — unless `streaming`, where the answer is still incomplete and
 * splitting anyway keeps each frame cheap.
 */
export function splitMarkdownBlocks(text: string, { streaming = false } = {}): string[] {
  if (!streaming && DEFINITION.test(text)) return text.trim() === '' ? [] : [text]
  const blocks: string[] = []
  let blockStart = -1
  let blockEnd = 0
  let afterBlankLine = false
  let listOpen = false
  let fence: Fence | null = null
  let htmlEnd: RegExp | null = null
  for (let lineStart = 0; lineStart <= text.length; ) {
    const newline = text.indexOf('\n', lineStart)
    const lineEnd = newline === -1 ? text.length : newline
    const line = text.slice(lineStart, lineEnd)
    if (fence) {
      if (closesFence(line, fence)) fence = null
    } else if (htmlEnd) {
      if (htmlEnd.test(line)) htmlEnd = null
    } else if (line.trim() === '') {
      afterBlankLine = blockStart !== -1
    } else {
      const listItem = LIST_ITEM.test(line)
      if (afterBlankLine && line[0] !== ' ' && line[0] !== '\t' && !(listItem && listOpen)) {
        blocks.push(text.slice(blockStart, blockEnd))
        blockStart = -1
        listOpen = false
      }
      if (blockStart === -1) blockStart = lineStart
      afterBlankLine = false
      listOpen ||= listItem
      fence = fenceOpenedBy(line)
      const span = HTML_SPANS.find(([opener]) => opener.test(line))
      if (span && !span[1].test(line.replace(span[0], ''))) htmlEnd = span[1]
    }
    if (blockStart !== -1 && line.trim() !== '') blockEnd = lineEnd
    lineStart = lineEnd + 1
  }
  if (blockStart !== -1) blocks.push(text.slice(blockStart))
  return blocks
}
