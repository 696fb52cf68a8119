import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { fakeServices } from '../test/fake-services'
import { jsonResponse } from '../test/page-fetch'
import { ACTION_VERB_PATTERN } from './action-verbs'
import { attachmentKind, describeAttachmentsWith, detectDataTopic } from './attachment-descriptors'
import { clearConversationDraft, loadConversationDraft, saveConversationDraft } from './conversation-drafts'
import { evaluateConversation, getConversationState, setExecutionStatus } from './decision-client'
import type { Decision, EvaluationRequest } from './decision-types'

const decision: Decision = { question: 'How should I use this file?', options: [{ id: 'usage:organisational', label: 'Analytics' }] }

describe('detectDataTopic', () => {
  it.each([
    [['Order ID', 'Customer', 'Amount'], 'sales transactions'],
    [['employee', 'department'], 'people or HR data'],
    [['account', 'order'], 'sales transactions'],
    [['Ledger', 'Debit', 'Order'], 'financial records'],
    [['ticket_id', 'priority'], 'customer support data'],
    [['x', 'y'], null],
    [[], null],
  ])('%j is %s', (headers, topic) => {
    expect(detectDataTopic(headers)).toBe(topic)
  })
})

describe('attachmentKind', () => {
  it.each([
    ['Report.PDF', 'document'],
    ['photo.JPEG', 'image'],
    ['data.json', 'other'],
    ['book.xlsx', 'spreadsheet'],
    ['legacy.XLS', 'spreadsheet'],
    ['notes.md', 'document'],
    ['noextension', 'other'],
  ])('%s is %s', (name, kind) => {
    expect(attachmentKind(name)).toBe(kind)
  })
})

describe('describeAttachmentsWith', () => {
  it('profiles spreadsheets only and keeps the basic description when profiling fails', async () => {
    const profile = vi.fn(async (file: File) => {
      if (file.name === 'broken.csv') throw new Error('cannot parse')
      return { rowCount: 3, headers: ['Order ID', 'Amount'] }
    })
    const files = [new File(['a'], 'sales.xlsx'), new File(['b'], 'broken.csv', { type: 'text/csv' }), new File(['cc'], 'Terms.PDF', { type: 'application/pdf' })]
    expect(await describeAttachmentsWith(files, profile)).toEqual([
      { name: 'sales.xlsx', kind: 'spreadsheet', mimeType: 'application/octet-stream', size: 1, contexts: [], rowCount: 3, sheetCount: 1, headers: ['Order ID', 'Amount'], domain: 'sales transactions' },
      { name: 'broken.csv', kind: 'spreadsheet', mimeType: 'text/csv', size: 1, contexts: [] },
      { name: 'Terms.PDF', kind: 'document', mimeType: 'application/pdf', size: 2, contexts: [] },
    ])
    expect(profile).toHaveBeenCalledTimes(2)
  })
})

describe('ACTION_VERB_PATTERN', () => {
  it.each([
    ['delete my sales data', true],
    ['Please EXPORT the report', true],
    ['How many orders did we have last month?', false],
    ['Show the deleted rows', false],
    ['the updater ran', false],
  ])('%s → %s', (text, matches) => {
    expect(ACTION_VERB_PATTERN.test(text)).toBe(matches)
  })
})

describe('conversation drafts', () => {
  beforeEach(() => localStorage.clear())

  it('saves, loads and clears a draft; saving nothing removes the entry', () => {
    saveConversationDraft('c-1', { unresolved_questions: [1] }, decision)
    expect(JSON.parse(localStorage.getItem('halvex:conversation:c-1')!)).toMatchObject({ state: { unresolved_questions: [1] }, decision })
    expect(loadConversationDraft('c-1')).toEqual({ state: { unresolved_questions: [1] }, decision })
    saveConversationDraft('c-1', null, null)
    expect(localStorage.getItem('halvex:conversation:c-1')).toBeNull()
    expect(loadConversationDraft('c-1')).toEqual({ state: null, decision: null })
  })

  it('keeps a chat without id under its own key and clears it with the conversation that follows', () => {
    saveConversationDraft(undefined, null, decision)
    saveConversationDraft('c-2', { approval_state: 'pending' }, null)
    expect(loadConversationDraft(null).decision).toEqual(decision)
    clearConversationDraft('c-2')
    expect(localStorage.getItem('halvex:conversation:c-2')).toBeNull()
    expect(localStorage.getItem('halvex:conversation:draft')).toBeNull()
  })

  it.each(['not json', '"text"', '[1]'])('reads %s as no draft', (stored) => {
    localStorage.setItem('halvex:conversation:c-3', stored)
    expect(loadConversationDraft('c-3')).toEqual({ state: null, decision: null })
  })
})

describe('decision client', () => {
  beforeEach(() => clearAuthCache())
  afterEach(() => {
    vi.unstubAllGlobals()
    vi.restoreAllMocks()
  })

  const request: EvaluationRequest = {
    message: 'delete my sales data',
    workspaceId: 'all',
    attachments: [],
    sources: [],
    state: null,
    history: Array.from({ length: 10 }, (_, index) => ({ role: 'user', content: `m${index}`, extra: true }) as { role: string; content: string }),
  }

  it('posts the request with the last 8 messages and the mode, and returns the result', async () => {
    const services = fakeServices()
    services.serve(() => jsonResponse({ state: { approval_state: 'pending' }, decision }))
    expect(await evaluateConversation(request)).toEqual({ state: { approval_state: 'pending' }, decision })
    const body = JSON.parse(String(services.restCalls()[0].init?.body))
    expect(services.restCalls()[0].url).toMatch(/\/conversation\/evaluate$/)
    expect(body.mode).toBe('agent')
    expect(body).not.toHaveProperty('state')
    expect(body.history).toEqual(Array.from({ length: 8 }, (_, index) => ({ role: 'user', content: `m${index + 2}` })))
  })

  it.each([
    ['an HTTP error', () => jsonResponse({ error: 'Not available' }, 501)],
    ['a network failure', () => Promise.reject(new TypeError('offline'))],
    ['an answer without state', () => jsonResponse({ decision })],
  ])('gives nothing and warns on %s', async (_case, answer) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    fakeServices().serve(answer)
    expect(await evaluateConversation(request)).toBeUndefined()
    expect(warn).toHaveBeenCalledWith('[conversation] evaluate unavailable, using legacy flow')
  })

  it('reads the server state of a conversation and records its execution status', async () => {
    const services = fakeServices()
    services.serve(
      () => jsonResponse({ state: { unresolved_questions: [] } }),
      () => jsonResponse({ state: null }),
      () => jsonResponse({ error: 'Conversation not found.' }, 404),
      () => jsonResponse({ error: 'down' }, 500),
    )
    expect(await getConversationState('c/1')).toEqual({ unresolved_questions: [] })
    expect(await getConversationState('c/1')).toBeNull()
    expect(await getConversationState('c/1')).toBeNull()
    await expect(setExecutionStatus('c/1', 'failed')).resolves.toBeUndefined()
    const calls = services.restCalls()
    expect(calls[0].url).toMatch(/\/conversation\/state\/c%2F1$/)
    expect(calls[3].init?.method).toBe('PUT')
    expect(JSON.parse(String(calls[3].init?.body))).toEqual({ execution_status: 'failed' })
  })
})
