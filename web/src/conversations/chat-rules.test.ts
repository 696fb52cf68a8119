import { describe, expect, it } from 'vitest'
import { toPendingInteraction } from './agent-interaction'
import { failedAnswer, unfinishedAnswer } from './chat-outcome'
import { createLiveText } from './live-text'
import { usageLine } from './message-format'
import { personalSuggestions } from './personal-suggestions'
import { outgoingRequest, regenerationSource, withoutLastAnswer } from './send-request'
import { planLine, progressDetail, progressMark, workingStatus } from './working-labels'
import { IDLE_WORKING, workingReducer, type WorkingAction } from './working-state'

const run = (...actions: WorkingAction[]) => actions.reduce(workingReducer, IDLE_WORKING)

describe('working state', () => {
  it('keeps each finding title once and at most five findings', () => {
    const titles = ['a', 'b', 'a', 'c', 'd', 'e', 'f']
    const state = run({ type: 'start', at: 1 }, ...titles.map((title): WorkingAction => ({ type: 'finding', finding: { title } })))
    expect(state.findings.map((finding) => finding.title)).toEqual(['a', 'b', 'c', 'd', 'e'])
  })

  it('tracks tools, progress per tool and the first text', () => {
    const state = run(
      { type: 'start', at: 1 },
      { type: 'toolStart', tool: 'sql' },
      { type: 'toolStart', tool: 'crm' },
      { type: 'toolStart', tool: 'sql' },
      { type: 'toolComplete', tool: 'sql' },
      { type: 'progress', progress: { tool: 'crm', status: 'running' } },
      { type: 'progress', progress: { tool: 'sql', status: 'completed', ok: true, elapsedMs: 5 } },
      { type: 'progress', progress: { tool: 'crm', status: 'completed', ok: false, elapsedMs: 9 } },
      { type: 'thinking' },
      { type: 'text' },
    )
    expect(state).toMatchObject({ activeTools: ['crm'], thinking: false, hasText: true, streaming: true, since: 1 })
    expect(state.progress.map((entry) => [entry.tool, entry.ok])).toEqual([['crm', false], ['sql', true]])
    expect(run({ type: 'start', at: 1 }, { type: 'toolStart', tool: 'sql' }, { type: 'finish' })).toMatchObject({
      streaming: false,
      thinking: false,
      activeTools: [],
      since: null,
    })
  })

  it.each([
    [{ tool: 't', status: 'started' }, '●', 'running…'],
    [{ tool: 't' }, '●', 'running…'],
    [{ tool: 't', status: 'completed', elapsedMs: 120 }, '✓', '120ms'],
    [{ tool: 't', status: 'completed', ok: false, elapsedMs: 7 }, '✕', '7ms'],
    [{ tool: 't', status: 'failed', ok: false }, '✕', ''],
  ])('shows progress %j as %s %s', (entry, mark, detail) => {
    expect([progressMark(entry), progressDetail(entry)]).toEqual([mark, detail])
  })

  it.each([
    [[], true, 'Thinking...'],
    [[], false, 'Working...'],
    [['sql', 'crm'], true, 'Working: sql, crm'],
  ])('status for tools %j thinking %s', (tools, thinking, expected) => {
    expect(workingStatus(tools, thinking)).toBe(expected)
  })

  it('describes the plan', () => {
    expect(planLine({ tools: ['a', 'b', 'c'] })).toBe('3 capabilities available')
    expect(planLine({ tools: [], maxIterations: 8 })).toBe('0 capabilities available · up to 8 steps')
  })
})

describe('live text', () => {
  function manualFrames() {
    const callbacks = new Map<number, () => void>()
    let next = 0
    return {
      scheduler: { request: (callback: () => void) => (callbacks.set(++next, callback), next), cancel: (handle: number) => callbacks.delete(handle) },
      pending: () => callbacks.size,
      flush: () => {
        const due = [...callbacks.values()]
        callbacks.clear()
        due.forEach((callback) => callback())
      },
    }
  }

  it('publishes many pieces once per frame and drops a pending frame on reset', () => {
    const frames = manualFrames()
    const text = createLiveText(frames.scheduler)
    let notifications = 0
    text.subscribe(() => notifications++)
    for (let piece = 0; piece < 1000; piece++) text.append('x')
    expect([frames.pending(), text.shown(), text.received().length]).toEqual([1, '', 1000])
    frames.flush()
    expect([notifications, text.shown().length]).toEqual([1, 1000])
    text.append('y')
    text.reset()
    expect([frames.pending(), text.shown(), text.received(), notifications]).toEqual([0, '', '', 2])
  })
})

describe('personalSuggestions', () => {
  it.each([
    [[{ name: 'Shopify' }], undefined, 'Compare performance across Shopify'],
    [[{ name: '' }, { name: 'CRM' }, { name: 'Ledger' }, { name: 'Ignored' }], undefined, 'Compare performance across CRM and Ledger'],
    [[], '  We sell bikes online!?. ', 'Help me connect the data systems that matter for We sell bikes online'],
    [[], 'x'.repeat(120), `Help me connect the data systems that matter for ${'x'.repeat(90)}`],
    [[{ name: '' }], '   ', 'Invite a team member by email'],
  ])('from sources %j and description %j', (sources, description, expected) => {
    expect(personalSuggestions(sources, description)).toContain(expected)
  })
})

describe('sending', () => {
  const prepared = { text: 'Orders?', files: [], requestFiles: [], allowUpload: false, context: 'ctx' }
  const last = { message: 'Earlier', files: [new File(['x'], 'a.csv')], allowUpload: false, context: 'old' }

  it('sends the prepared message, or repeats the last request on regeneration', () => {
    expect(outgoingRequest(prepared, false, last)).toEqual({ message: 'Orders?', context: 'ctx', files: [], allowUpload: false, temporary: false })
    expect(outgoingRequest({ ...prepared, text: '' }, false, null)?.message).toBe('What would you like me to help you with?')
    expect(outgoingRequest(prepared, true, last)).toEqual({ ...last, temporary: true })
    expect(outgoingRequest(prepared, true, null)).toBeNull()
  })

  it.each([
    ['a file read on the client for this answer only', [], false, true],
    ['a file uploaded for this answer only', [new File(['x'], 'a.pdf')], false, true],
    ['a file the user lets the service keep', [new File(['x'], 'a.pdf')], true, false],
  ])('marks %s as temporary or not, also when Regenerate repeats it', (_case, uploaded, allowUpload, temporary) => {
    const withFile = { ...prepared, files: uploaded, requestFiles: [new File(['x'], 'a.csv')], allowUpload }
    const sent = outgoingRequest(withFile, false, null)
    expect(sent?.temporary).toBe(temporary)
    expect(outgoingRequest(prepared, true, { ...sent!, context: sent!.context })?.temporary).toBe(temporary)
  })

  it('regenerates a reopened conversation from its last user message and replaces only the last answer', () => {
    const messages = [
      { role: 'user' as const, content: 'First' },
      { role: 'assistant' as const, content: 'One' },
      { role: 'user' as const, content: 'Second' },
      { role: 'assistant' as const, content: 'Two' },
    ]
    expect(regenerationSource(null, messages)?.message).toBe('Second')
    expect(regenerationSource(last, messages)).toBe(last)
    expect(withoutLastAnswer(messages).map((message) => message.content)).toEqual(['First', 'One', 'Second'])
    expect(withoutLastAnswer(messages.slice(0, 3))).toHaveLength(3)
  })
})

describe('answers and questions', () => {
  it.each([
    ['a stop with text', 'Request cancelled', 'ABORTED', 'Half <think>x</think>done', { content: 'Half done', status: 'stopped' }],
    ['a stop with only reasoning', 'Request cancelled', 'ABORTED', '<think>x</think>', { content: 'Stopped.', error: true, status: 'stopped' }],
    ['a stop with blank text', 'Request cancelled', 'ABORTED', '  ', { content: 'Stopped.', error: true, status: 'stopped' }],
    ['a server error', 'Model offline', 'LLM', 'ignored', { content: '**Error:** Model offline', error: true }],
  ])('%s', (_case, message, code, received, expected) => {
    expect(failedAnswer(message, code, received, 'https://portal')).toEqual({ role: 'assistant', ...expected })
  })

  it('falls back to the incomplete-answer text', () => {
    expect(unfinishedAnswer('<think>only</think>').content).toBe("I couldn't produce a complete response. Please try again.")
  })

  it.each([
    [{ usage: { totalTokens: 1234 }, elapsedMs: 2500 }, '1,234 tokens · 2.5s'],
    [{ usage: null, elapsedMs: 40 }, '0.0s'],
    [{ usage: { totalTokens: 9 } }, '9 tokens'],
    [{}, ''],
  ])('usage line of %j', (message, expected) => {
    expect(usageLine(message)).toBe(expected)
  })

  it('normalises agent questions', () => {
    const options = Array.from({ length: 12 }, (_, index) => index)
    expect(toPendingInteraction({ kind: 'approval', question: 'Go?', options })).toEqual({
      kind: 'approval',
      question: 'Go?',
      options: ['0', '1', '2', '3', '4', '5', '6', '7'],
      integration: undefined,
    })
    expect(toPendingInteraction({ kind: 'other', question: '', options: 'x' })).toMatchObject({
      kind: 'choice',
      question: 'What would you like me to do next?',
      options: [],
    })
  })
})
