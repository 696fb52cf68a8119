import { act, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { MemoryRouter } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { deferred } from '../shell/testing/fake-backend'
import { jsonResponse } from '../test/page-fetch'
import { KnowledgePage } from './KnowledgePage'
import { fakeWorkspace } from './testing/fake-workspace'

vi.setConfig({ testTimeout: 30_000 })

const documents = (prefix: string, count: number) =>
  Array.from({ length: count }, (_, index) => ({ id: `${prefix}-${index + 1}`, name: `${prefix} document ${index + 1}.md` }))

/** Two knowledge datasets whose document lists wait until the test answers them, in any order. */
function knowledgeWorkspace({ slowDeletes = false } = {}) {
  const workspace = fakeWorkspace()
  workspace.collections.llm_user_settings.push(
    { $id: 'k1', userId: 'user-1', datasetId: 'ds-a', name: 'Policies' },
    { $id: 'k2', userId: 'user-1', datasetId: 'ds-b', name: 'Manuals' },
  )
  const lists: { datasetId: string; answer: ReturnType<typeof deferred<Response>> }[] = []
  const deletes = new Map<string, ReturnType<typeof deferred<Response>>>()
  workspace.state.restRoute = (_path, body) => {
    if (body.action === 'deleteDocument') {
      if (!slowDeletes) return jsonResponse({ success: true })
      const answer = deferred<Response>()
      deletes.set(String(body.documentId), answer)
      return answer.promise
    }
    const answer = deferred<Response>()
    lists.push({ datasetId: String(body.datasetId), answer })
    return answer.promise
  }
  /** Answers the n-th list request (0-based) with these documents. */
  const answerList = async (index: number, listed: unknown[]) => {
    await waitFor(() => expect(lists.length).toBeGreaterThan(index))
    lists[index].answer.resolve(jsonResponse({ data: listed }))
    return lists[index].datasetId
  }
  /** Answers the waiting delete of a document. */
  const finishDelete = async (documentId: string) => {
    await waitFor(() => expect(deletes.has(documentId)).toBe(true))
    deletes.get(documentId)!.resolve(jsonResponse({ success: true }))
  }
  return { workspace, answerList, finishDelete }
}

function openPage() {
  render(
    <MemoryRouter>
      <KnowledgePage />
    </MemoryRouter>,
  )
}

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
  vi.spyOn(window, 'confirm').mockReturnValue(true)
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('knowledge page', () => {
  it('shows a slow list only under its own dataset, and deletes from the dataset the document was listed in', async () => {
    const { workspace, answerList } = knowledgeWorkspace()
    openPage()
    await answerList(0, documents('policy', 1))
    fireEvent.click(await screen.findByRole('button', { name: /Manuals/ }))
    fireEvent.click(screen.getByRole('button', { name: /Policies/ }))
    expect(await answerList(2, documents('policy', 2))).toBe('ds-a')
    await screen.findByText('policy document 2.md')
    expect(await answerList(1, documents('manual', 1))).toBe('ds-b')
    await waitFor(() => expect(workspace.knowledgeRequests).toHaveLength(3))
    await act(async () => {})
    expect(screen.queryByText('manual document 1.md')).toBeNull()

    fireEvent.click(screen.getByRole('button', { name: 'Delete policy document 2.md' }))
    await waitFor(() => expect(screen.queryByText('policy document 2.md')).toBeNull())
    expect(workspace.knowledgeRequests.at(-1)).toMatchObject({ action: 'deleteDocument', datasetId: 'ds-a', documentId: 'policy-2' })
  })

  it('brings the page back into range when a delete empties the last page', async () => {
    const { answerList } = knowledgeWorkspace()
    openPage()
    await answerList(0, documents('policy', 11))
    await screen.findByText('Page 1 of 2')
    fireEvent.click(screen.getByRole('button', { name: 'Next' }))
    fireEvent.click(await screen.findByRole('button', { name: 'Delete policy document 11.md' }))
    await waitFor(() => expect(screen.queryByText('policy document 11.md')).toBeNull())
    // Ten documents are one page: the first page shows, with no page buttons left to find it.
    expect(await screen.findByText('policy document 1.md')).toBeInTheDocument()
    expect(screen.getByText('policy document 10.md')).toBeInTheDocument()
    expect(screen.queryByRole('navigation', { name: 'Document pages' })).toBeNull()
  })

  it('leaves out listed documents without an id or a name', async () => {
    const { answerList } = knowledgeWorkspace()
    openPage()
    await answerList(0, [null, { id: 'x' }, { name: 'No id.md' }, { id: 'ok', name: 'Kept.md', word_count: 'many' }])
    expect(await screen.findByText('Kept.md')).toBeInTheDocument()
    expect(screen.getByText('1 document in this knowledge base')).toBeInTheDocument()
    expect(console.warn).toHaveBeenCalledTimes(3)
  })

  it('keeps each document busy until its own delete ends', async () => {
    const { answerList, finishDelete } = knowledgeWorkspace({ slowDeletes: true })
    openPage()
    await answerList(0, documents('policy', 2))
    const first = await screen.findByRole('button', { name: 'Delete policy document 1.md' })
    fireEvent.click(first)
    fireEvent.click(screen.getByRole('button', { name: 'Delete policy document 2.md' }))
    await finishDelete('policy-2')
    await waitFor(() => expect(screen.queryByText('policy document 2.md')).toBeNull())
    expect(first).toBeDisabled()
    await finishDelete('policy-1')
    await waitFor(() => expect(screen.queryByText('policy document 1.md')).toBeNull())
  })
})
