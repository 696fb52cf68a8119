import { fireEvent, render, screen, waitFor } from '@testing-library/react'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAuthCache } from '../core/api'
import { resetIdentityCache } from '../core/identity'
import { fakeWorkspace } from '../data/testing/fake-workspace'
import { jsonResponse } from '../test/page-fetch'
import { ActionLogSection } from './ActionLogSection'
import { SettingsBanner } from './SettingsBanner'
import type { Banner } from './settings-rules'

/** The section under the page's banner, which starts with another section's message. */
function ActionLogHarness({ initial }: { initial: Banner | null }) {
  const [banner, setBanner] = useState<Banner | null>(initial)
  return (
    <>
      <SettingsBanner banner={banner} />
      <ActionLogSection entries={[]} onBanner={setBanner} />
    </>
  )
}

beforeEach(() => {
  resetIdentityCache()
  clearAuthCache()
})
afterEach(() => vi.unstubAllGlobals())

describe('agent action log', () => {
  it("takes its own error away when a refresh succeeds", async () => {
    const workspace = fakeWorkspace()
    const answers = [jsonResponse({ error: 'The log is unavailable' }, 503), jsonResponse({ data: [] }), jsonResponse({ data: [] })]
    workspace.state.restRoute = (path) => (path === '/agent/audit' ? answers.shift() : undefined)
    render(<ActionLogHarness initial={null} />)
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }))
    expect(await screen.findByText('The log is unavailable')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }))
    await waitFor(() => expect(screen.queryByText('The log is unavailable')).toBeNull())
  })

  it("leaves another section's message in place after a refresh", async () => {
    const workspace = fakeWorkspace()
    workspace.state.restRoute = (path) => (path === '/agent/audit' ? jsonResponse({ data: [] }) : undefined)
    render(<ActionLogHarness initial={{ kind: 'ok', text: 'Profile saved.' }} />)
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }))
    await waitFor(() => expect(screen.getByRole('button', { name: 'Refresh' })).toBeEnabled())
    expect(screen.getByText('Profile saved.')).toBeInTheDocument()
  })
})
