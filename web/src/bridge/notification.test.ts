import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { isPermissionGranted, requestPermission, sendNotification } from './notification'
import { installFakeHost, type FakeHost } from '../test/fake-host'

/** The page's notification interface as the host's notification shim provides it. */
class PageNotification {
  static permission: NotificationPermission = 'default'
  static shown: { title: string; options: unknown }[] = []
  static requestPermission = vi.fn(async (): Promise<NotificationPermission> => 'granted')

  constructor(title: string, options: unknown) {
    PageNotification.shown.push({ title, options })
  }
}

let host: FakeHost
beforeEach(() => {
  PageNotification.permission = 'default'
  PageNotification.shown = []
  vi.stubGlobal('Notification', PageNotification)
  host = installFakeHost({ 'plugin:notification|is_permission_granted': () => true })
})
afterEach(() => {
  host.uninstall()
  vi.unstubAllGlobals()
})

describe('notification binding', () => {
  it.each([
    ['granted', true],
    ['denied', false],
  ] as const)('answers a decided permission "%s" without asking the host', async (permission, granted) => {
    PageNotification.permission = permission
    await expect(isPermissionGranted()).resolves.toBe(granted)
    expect(host.calls).toEqual([])
  })

  it('asks the host while the permission is undecided', async () => {
    await expect(isPermissionGranted()).resolves.toBe(true)
    expect(host.commands()).toEqual(['plugin:notification|is_permission_granted'])
  })

  it('requests the permission through the page interface', async () => {
    await expect(requestPermission()).resolves.toBe('granted')
    expect(PageNotification.requestPermission).toHaveBeenCalledOnce()
  })

  it('shows a notification with the title and the given object as options', () => {
    const options = { title: 'New insight', body: 'Orders fell 20%' }
    sendNotification(options)
    expect(PageNotification.shown).toEqual([{ title: 'New insight', options }])
  })
})
