import { afterEach, expect, it, vi } from 'vitest'
import { resetIdentityCache } from '../core/identity'
import { fakeWorkspace } from '../data/testing/fake-workspace'
import { loadPersonalContext } from './personal-context'

afterEach(() => {
  vi.unstubAllGlobals()
  resetIdentityCache()
})

it('names the workspace sources in the suggestions and keeps them for the decision service', async () => {
  const workspace = fakeWorkspace()
  workspace.settings.push({
    user_id: 'user-1',
    organisation_id: 'org-1',
    setting_key: 'integrations_config',
    setting_value: '[{"id":"f1","name":"sales","type":"csv"},{"id":"c1","name":"","type":"sage"},{"id":"c2","name":"Stock","type":"custom"}]',
  })
  const context = await loadPersonalContext()
  expect(context.suggestions).toEqual([
    'Summarise sales and highlight what needs attention',
    'What has changed recently in sales?',
    'Compare performance across sales and Untitled source',
    'Create a concise report from my sales data',
  ])
  expect(context.dataSources).toEqual([
    { name: 'sales', structured: true },
    { name: 'Untitled source', structured: true },
    { name: 'Stock', structured: true },
  ])
})
