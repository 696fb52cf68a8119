import { fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { fakeWorkspace } from '../data/testing/fake-workspace'
import { jsonResponse } from '../test/page-fetch'
import { LearnedWordsBlock } from './LearnedWordsBlock'
import type { Banner } from './settings-rules'

const spend = { word: 'spend', dataset: 'shipments', column: 'shipping_cost', value: '', meaning: 'shipping cost', learnedAt: '2026-12-01T10:00:00.000Z' }
const nrth = { word: 'nrth', dataset: 'shipments', column: 'region', value: 'North', meaning: 'North (region)', learnedAt: '2026-12-02T10:00:00.000Z' }

/** The fake service's learned words, changed by DELETE calls as the service changes them. */
function serveLearnedWords(words: unknown[]) {
  const workspace = fakeWorkspace()
  const removals: string[] = []
  workspace.state.restRoute = (path, _body, method) => {
    if (path !== '/settings/learned-words') return undefined
    if (method === 'DELETE') {
      const removed = words.shift()
      removals.push(JSON.stringify(removed))
      return jsonResponse({ removed })
    }
    return jsonResponse({ words, total: words.length })
  }
  return removals
}

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('learned words in Settings', () => {
  it('lists each word with what it means and its dataset, and removes one', async () => {
    const removals = serveLearnedWords([spend, nrth])
    const banners: (Banner | null)[] = []
    render(<LearnedWordsBlock organisationId="org1" onBanner={(banner) => banners.push(banner)} />)
    const list = await screen.findByRole('list', { name: 'Learned words' })
    const rows = within(list).getAllByRole('listitem')
    expect(rows).toHaveLength(2)
    expect(rows[0]).toHaveTextContent('“spend” means shipping cost in shipments')
    expect(rows[1]).toHaveTextContent('“nrth” means North (region) in shipments')

    fireEvent.click(screen.getByRole('button', { name: 'Remove “spend” in shipments' }))
    await waitFor(() => expect(within(list).getAllByRole('listitem')).toHaveLength(1))
    expect(within(list).getByRole('listitem')).toHaveTextContent('nrth')
    expect(removals).toEqual([JSON.stringify(spend)])
    expect(banners.at(-1)).toEqual({ kind: 'ok', text: 'The analyst no longer reads “spend” as shipping cost.' })
  })

  it('says so when nothing was learned yet', async () => {
    serveLearnedWords([])
    render(<LearnedWordsBlock organisationId="org1" onBanner={() => {}} />)
    expect(await screen.findByText(/No learned words yet/)).toBeInTheDocument()
    expect(screen.queryByRole('list', { name: 'Learned words' })).toBeNull()
  })

  it('drops an entry it cannot show, with a warning, and keeps the others', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const malformed = { word: 42, dataset: 'shipments', meaning: 'shipping cost' }
    serveLearnedWords([malformed, spend, 'text', { word: 'x'.repeat(300), dataset: 'shipments', meaning: 'region' }])
    render(<LearnedWordsBlock organisationId="org1" onBanner={() => {}} />)
    const list = await screen.findByRole('list', { name: 'Learned words' })
    expect(within(list).getAllByRole('listitem')).toHaveLength(1)
    expect(within(list).getByRole('listitem')).toHaveTextContent('spend')
    expect(warn).toHaveBeenCalledTimes(3)
    expect(warn).toHaveBeenCalledWith('[settings] dropped a learned word that cannot be shown', malformed)
  })

  it('shows the failure when the list cannot be loaded', async () => {
    const workspace = fakeWorkspace()
    workspace.state.restRoute = (path) => (path === '/settings/learned-words' ? jsonResponse({ error: 'Learned words are unavailable' }, 503) : undefined)
    const banners: (Banner | null)[] = []
    render(<LearnedWordsBlock organisationId="org1" onBanner={(banner) => banners.push(banner)} />)
    expect(await screen.findByText(/No learned words yet/)).toBeInTheDocument()
    expect(banners.at(-1)).toEqual({ kind: 'error', text: 'Learned words are unavailable' })
  })
})
