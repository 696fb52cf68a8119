import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from './chat-message'
import { clearDraftLocalMessages, keepLocalMessages, moveDraftLocalMessages, withLocalMessages } from './local-exchanges'

const agent = (content: string): ChatMessage => ({ role: 'assistant', content })
const local = (content: string, role: ChatMessage['role'] = 'assistant'): ChatMessage => ({ role, content, local: true })
const contents = (messages: readonly ChatMessage[]) => messages.map((message) => message.content)

beforeEach(() => {
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('kept exchanges', () => {
  it('puts kept messages back after the agent messages that preceded them', () => {
    keepLocalMessages('c-1', 0, [local('Here are the sales', 'user'), local('How should I use this file?')])
    keepLocalMessages('c-1', 2, [local('Imported **sales**')])
    keepLocalMessages('c-1', Number.MAX_SAFE_INTEGER, [local('Imported late')])
    expect(contents(withLocalMessages('c-1', [agent('Q1'), agent('A1'), agent('Q2'), agent('A2')]))).toEqual([
      'Here are the sales',
      'How should I use this file?',
      'Q1',
      'A1',
      'Imported **sales**',
      'Q2',
      'A2',
      'Imported late',
    ])
    expect(contents(withLocalMessages('c-2', [agent('Other')]))).toEqual(['Other'])
  })

  it('moves the exchanges of the chat without an id to the id it gets, and New Chat forgets them', () => {
    keepLocalMessages(undefined, 0, [local('Dropped with a file', 'user')])
    moveDraftLocalMessages('c-9')
    expect(contents(withLocalMessages('c-9', [agent('Answer')]))).toEqual(['Dropped with a file', 'Answer'])
    keepLocalMessages(undefined, 0, [local('Abandoned', 'user')])
    clearDraftLocalMessages()
    moveDraftLocalMessages('c-10')
    expect(withLocalMessages('c-10', [])).toEqual([])
  })

  it.each([
    ['not JSON', '{oops', []],
    ['not a list', '{"after":0}', []],
    ['entries of the wrong shape', JSON.stringify([null, { after: -1, message: { role: 'user', content: 'x' } }, { after: 0, message: { role: 'system', content: 'x' } }, { after: 0, message: { role: 'user', content: 5 } }]), []],
    ['a good entry among bad ones', JSON.stringify([{ after: 0, message: { role: 'user', content: 'Kept' } }, 7]), ['Kept', 'A']],
    ['a dataset card that cannot be shown', JSON.stringify([{ after: 0, message: { role: 'assistant', content: 'Imported', datasetCard: { sourceName: 3 } } }]), ['Imported', 'A']],
  ])('reads a stored record holding %s without showing what is bad', (_case, stored, shown) => {
    localStorage.setItem('halvex:exchanges:c-3', stored)
    const merged = withLocalMessages('c-3', [agent('A')])
    expect(contents(merged)).toEqual(shown.length === 0 ? ['A'] : shown)
    expect(merged.every((message) => message.datasetCard === undefined)).toBe(true)
    expect(console.warn).toHaveBeenCalled()
  })
})
