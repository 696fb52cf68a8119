import { afterEach, describe, expect, it } from 'vitest'
import { invoke } from './invoke'
import { installFakeHost, type FakeHost } from '../test/fake-host'

let host: FakeHost | undefined
afterEach(() => host?.uninstall())

describe('invoke', () => {
  it('passes the call to the host entry and answers its result or error text', async () => {
    host = installFakeHost({ 'plugin:notification|is_permission_granted': () => true })
    await expect(invoke('plugin:notification|is_permission_granted')).resolves.toBe(true)
    await expect(invoke('plugin:log|log', { message: 'x' })).rejects.toThrow('Command plugin:log|log not allowed by ACL')
    expect(host.calls).toEqual([
      { cmd: 'plugin:notification|is_permission_granted', args: {} },
      { cmd: 'plugin:log|log', args: { message: 'x' } },
    ])
  })

  it('rejects with a clear error when the page has no host entry', async () => {
    await expect(invoke('plugin:http|fetch')).rejects.toThrow(
      'The desktop host bridge is not available to call plugin:http|fetch',
    )
  })
})
