import { describe, expect, it } from 'vitest'
import type { AgentChatCallbacks } from './agent-chat-types'
import { createAgentEventDispatcher } from './agent-event-dispatch'
import { createEventStreamParser } from './event-stream-parser'

const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text)

/** Every callback call as [name, ...arguments], in order. */
function recordingCallbacks(calls: unknown[][]): AgentChatCallbacks {
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args])
  return {
    onThinking: record('thinking'),
    onToolStart: record('toolStart'),
    onToolComplete: record('toolComplete'),
    onEvent: record('event'),
    onPlan: record('plan'),
    onProgress: record('progress'),
    onFinding: record('finding'),
    onToken: record('token'),
    onComplete: record('complete'),
    onError: record('error'),
  }
}

/** Feeds byte chunks through the parser and the dispatcher, answering the callback calls. */
function run(chunks: Uint8Array[], requestConversationId?: string): unknown[][] {
  const calls: unknown[][] = []
  const parser = createEventStreamParser()
  const dispatcher = createAgentEventDispatcher(recordingCallbacks(calls), requestConversationId)
  for (const chunk of chunks) for (const event of parser.push(chunk)) dispatcher.dispatch(event.type, event.data)
  return calls
}

const texts = (...parts: string[]): Uint8Array[] => parts.map(utf8)

const tokens = (calls: unknown[][]): unknown[] => calls.filter(([name]) => name === 'token').map(([, text]) => text)
const names = (calls: unknown[][]): unknown[] => calls.map(([name]) => name)

describe('agent event stream', () => {
  const splitEuro = utf8('data: {"type":"token","content":"5 €"}\n')
  const euroAt = splitEuro.indexOf(0xe2)

  it.each([
    ['LF line ends', texts('data: {"type":"token","content":"Hel"}\ndata: {"type":"token","content":"lo"}\n'), ['Hel', 'lo']],
    ['CRLF line ends', texts('data: {"type":"token","content":"Hel"}\r\n\r\ndata: {"type":"token","content":"lo"}\r\n'), ['Hel', 'lo']],
    ['a line split across chunks', texts('data: {"type":"tok', 'en","content":"Hel', 'lo"}', '\n'), ['Hello']],
    ['a multi-byte character split across chunks', [splitEuro.slice(0, euroAt + 1), splitEuro.slice(euroAt + 1)], ['5 €']],
    ['an unfinished last line', texts('data: {"type":"token","content":"a"}\ndata: {"type":"token","content":"b"}'), ['a']],
    ['malformed, null and non-object data lines', texts('data: {"type":"token",\ndata: null\ndata: [1]\ndata:\n: comment\nid: 4\nretry: 9\ndata: {"type":"token","content":"ok"}\n'), ['ok']],
    ['empty text pieces', texts('data: {"type":"delta","content":""}\ndata: {"type":"message","content":"x"}\n'), ['x']],
    ['growing snapshots', texts('data: {"answer":"Sal"}\ndata: {"answer":"Sales"}\ndata: {"answer":"Sales"}\ndata: {"answer":"Sa"}\n'), ['Sal', 'es']],
    ['pieces then a snapshot', texts('data: {"type":"token","content":"ab"}\ndata: {"type":"status","answer":"abcd"}\n'), ['ab', 'cd']],
  ])('delivers only new text: %s', (_case, chunks, expected) => {
    expect(tokens(run(chunks))).toEqual(expected)
  })

  it('keeps an event name in force until the next event line, across blank lines', () => {
    const calls = run(
      texts(
        'event: token\ndata: {"content":"a"}\n\ndata: {"content":"b"}\n',
        'event: complete\ndata: {}\n\ndata: {"conversationId":"ignored"}\n',
      ),
      'c-1',
    )
    expect(names(calls)).toEqual(['token', 'token', 'complete'])
    expect(calls[2][1]).toEqual({
      conversationId: 'c-1',
      sources: undefined,
      toolResults: undefined,
      usage: null,
      elapsedMs: null,
      agents: [],
      richResponse: null,
      interaction: null,
    })
  })

  it('prefers the object type, then its event member, over the event line', () => {
    const calls = run(texts('event: complete\ndata: {"type":"token","content":"a"}\ndata: {"event":"thinking"}\n'))
    expect(names(calls)).toEqual(['token', 'thinking'])
  })

  it('reports the first completion only and takes the server conversation id', () => {
    const calls = run(
      texts(
        'data: {"type":"complete","conversation_id":"c-9","usage":{"totalTokens":12},"sources":[{"name":"Orders"}],"agents":["analyst"],"elapsedMs":900}\n',
        'data: {"type":"done","conversationId":"c-10"}\n',
      ),
    )
    expect(names(calls)).toEqual(['complete'])
    expect(calls[0][1]).toMatchObject({
      conversationId: 'c-9',
      usage: { totalTokens: 12 },
      sources: [{ name: 'Orders' }],
      agents: ['analyst'],
      elapsedMs: 900,
    })
  })

  it('ends the answer at an error event but still passes later text pieces', () => {
    const calls = run(
      texts(
        'data: {"type":"error","code":"AI_CREDITS_EXHAUSTED"}\n',
        'data: {"type":"token","content":"late"}\ndata: {"answer":"late snapshot"}\ndata: {"type":"complete"}\n',
      ),
    )
    expect(calls).toEqual([
      ['error', 'The agent returned an error', 'AI_CREDITS_EXHAUSTED'],
      ['token', 'late'],
    ])
  })

  it('maps the working events to their callbacks', () => {
    const calls = run(
      texts(
        'data: {"type":"thinking"}\n',
        'data: {"type":"session.started","id":1}\n',
        'data: {"type":"plan.created","maxIterations":6}\n',
        'data: {"type":"tool_start","tool":"sql"}\n',
        'data: {"type":"tool.progress","tool":"sql","status":"completed","ok":false,"elapsedMs":42,"error":"timeout"}\n',
        'data: {"type":"tool_complete","tool":"sql","success":1}\n',
        'data: {"type":"finding.created","title":"Churn up","severity":"high","tool":"sql"}\n',
        'data: {"type":"interaction.required","question":"Which?"}\n',
      ),
    )
    expect(calls).toEqual([
      ['thinking'],
      ['event', 'session.started', { type: 'session.started', id: 1 }],
      ['event', 'plan.created', { type: 'plan.created', maxIterations: 6 }],
      ['plan', { tools: [], maxIterations: 6 }],
      ['toolStart', 'sql'],
      ['event', 'tool.progress', expect.objectContaining({ tool: 'sql' })],
      ['progress', { tool: 'sql', status: 'completed', ok: false, elapsedMs: 42, error: 'timeout' }],
      ['toolComplete', 'sql', true],
      ['event', 'finding.created', expect.objectContaining({ title: 'Churn up' })],
      ['finding', { title: 'Churn up', severity: 'high', status: undefined, tool: 'sql' }],
      ['event', 'interaction.required', { type: 'interaction.required', question: 'Which?' }],
    ])
  })
})
