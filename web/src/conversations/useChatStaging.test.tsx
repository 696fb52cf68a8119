import { act, renderHook, waitFor } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { fakeWorkspace } from '../data/testing/fake-workspace'
import type { ChatView } from './useChatConversation'
import { useChatStaging, type StagingChat } from './useChatStaging'

vi.setConfig({ testTimeout: 30_000 })
afterEach(() => vi.unstubAllGlobals())

const csv = (rows: string) => new File([`region,total\n${rows}`], 'sales.csv', { type: 'text/csv' })

/** A chat that shows one conversation and records what the staging reports and sends. */
function chatOn(view: ChatView) {
  const chat: StagingChat & { shown: ChatView; reported: [ChatView, unknown[]][]; sent: string[] } = {
    shown: view,
    reported: [],
    sent: [],
    sendMessage: (text) => chat.sent.push(text),
    report: (into, messages) => chat.reported.push([into, messages]),
    viewOf: () => chat.shown,
    rememberRequest: () => undefined,
  }
  return chat
}

async function importFile(staging: () => ReturnType<typeof useChatStaging>, file: File) {
  act(() => staging().stage([file], '', 'data'))
  await waitFor(() => expect(staging().staging.staged?.files[0].profile).toBeDefined())
  await act(() => staging().staging.runImport())
}

describe('chat staging', () => {
  it("gives the agent a second import's context even when it has the same source name as the first", async () => {
    fakeWorkspace()
    const chat = chatOn({ id: 'c-1' })
    const { result } = renderHook(() => useChatStaging({ current: chat }))
    await importFile(() => result.current, csv('North,10\n'))
    expect(result.current.importedContext()).toContain('sales')
    expect(result.current.importedContext()).toBe('')
    await importFile(() => result.current, csv('South,20\nEast,5\n'))
    expect(result.current.importedContext()).toContain('sales')
    expect(chat.reported).toHaveLength(2)
  })

  it('reports an import that ends after the page moved on into the conversation it started in, without asking its question elsewhere', async () => {
    fakeWorkspace()
    const started: ChatView = { id: 'c-1' }
    const chat = chatOn(started)
    const { result } = renderHook(() => useChatStaging({ current: chat }))
    act(() => result.current.stage([csv('North,10\n')], 'Which region sells most?', 'data'))
    await waitFor(() => expect(result.current.staging.staged?.files[0].profile).toBeDefined())
    chat.shown = { id: 'c-2' }
    await act(() => result.current.staging.runImport())
    expect(chat.reported.map(([into]) => into)).toEqual([started])
    expect(chat.sent).toEqual([])
    expect(result.current.importedContext()).toBe('')
  })
})
