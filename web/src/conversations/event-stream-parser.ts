import { isRecord, type Fields } from './json-fields'

/** One decoded data line of the agent's event stream with the event type it belongs to. */
export interface StreamEvent {
  /** The object's `type`, else its `event`, else the last "event:" name; empty text when none. */
  type: string
  data: Fields
}

function nonEmptyString(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined
}

/**
 * Incremental parser of the agent's event stream. Bytes are decoded as UTF-8 across chunk
 * boundaries; only finished lines are handled, so a line split over several chunks is handled once
 * its line end arrives and an unfinished last line is never handled. Every data line carries one
 * complete JSON object; lines that do not decode to an object are skipped. An "event:" name stays
 * in force until the next "event:" line.
 */
export function createEventStreamParser() {
  const decoder = new TextDecoder()
  let buffer = ''
  let currentEventName = ''

  function parseLine(rawLine: string): StreamEvent | undefined {
    const line = rawLine.endsWith('\r') ? rawLine.slice(0, -1) : rawLine
    if (line.startsWith('event:')) {
      currentEventName = line.slice('event:'.length).trim()
      return undefined
    }
    if (!line.startsWith('data:')) return undefined
    const payload = line.slice('data:'.length).trim()
    if (payload === '') return undefined
    let data: unknown
    try {
      data = JSON.parse(payload)
    } catch {
      return undefined
    }
    if (!isRecord(data)) return undefined
    return { type: nonEmptyString(data.type) ?? nonEmptyString(data.event) ?? currentEventName, data }
  }

  function* eventsOf(lines: string): Generator<StreamEvent> {
    let lineStart = 0
    for (let lineEnd = lines.indexOf('\n'); lineEnd !== -1; lineEnd = lines.indexOf('\n', lineStart)) {
      const event = parseLine(lines.slice(lineStart, lineEnd))
      if (event) yield event
      lineStart = lineEnd + 1
    }
  }

  /**
   * Takes the next chunk of the body and answers the events of the lines it finished. They are
   * decoded one by one as they are iterated, so a large chunk can be handled in slices; iterate
   * them all before the next push.
   */
  function push(chunk: Uint8Array): Iterable<StreamEvent> {
    buffer += decoder.decode(chunk, { stream: true })
    const finishedEnd = buffer.lastIndexOf('\n') + 1
    const finished = buffer.slice(0, finishedEnd)
    buffer = buffer.slice(finishedEnd)
    return eventsOf(finished)
  }

  return { push }
}
