import { afterEach, describe, expect, it, vi } from 'vitest'
import { hostFetch, isDesktopHost } from './host-fetch'
import { fakeHttpService, installFakeHost, type FakeHost } from '../test/fake-host'
import { jsonResponse, stubPageFetch } from '../test/page-fetch'

const URL_ = 'https://api.example.test/api/settings?'

let host: FakeHost | undefined
afterEach(() => {
  host?.uninstall()
  host = undefined
  delete window.__HALVEX_HOST_INTERNALS__
  vi.unstubAllGlobals()
})

describe('isDesktopHost', () => {
  it('looks for either host object on every call', () => {
    expect(isDesktopHost()).toBe(false)
    window.__HALVEX_HOST_INTERNALS__ = { unregisterListener: () => undefined }
    expect(isDesktopHost()).toBe(true)
    delete window.__HALVEX_HOST_INTERNALS__
    host = installFakeHost()
    expect(isDesktopHost()).toBe(true)
  })
})

describe('hostFetch', () => {
  const options: RequestInit = { method: 'POST', credentials: 'include', headers: { 'X-Appwrite-JWT': 'jwt-1' }, body: '{}' }

  it('uses the page fetch with the unchanged options outside the desktop host', async () => {
    const pageCalls = stubPageFetch(() => jsonResponse({ documents: [] }))
    const response = await hostFetch(URL_, options)
    expect(await response.json()).toEqual({ documents: [] })
    expect(pageCalls).toEqual([{ url: URL_, init: options }])
  })

  it.each([200, 401, 500])('returns the host response with status %i unchanged', async (status) => {
    host = installFakeHost(fakeHttpService({ status, chunks: ['{"ok":1}'] }))
    const pageCalls = stubPageFetch(() => jsonResponse({}))
    const response = await hostFetch(URL_, options)
    expect(response.status).toBe(status)
    expect(await response.json()).toEqual({ ok: 1 })
    expect(pageCalls).toEqual([])
    expect(host.calls[0].args.clientConfig).toMatchObject({ method: 'POST', url: URL_ })
  })

  it.each([
    ['the host refuses the call', () => (host = installFakeHost())],
    ['the url is outside the host scope', () => (host = installFakeHost({
      ...fakeHttpService(),
      'plugin:http|fetch': () => {
        throw new Error(`url not allowed on the configured scope: ${URL_}`)
      },
    }))],
    ['only the internal host object is present', () => {
      window.__HALVEX_HOST_INTERNALS__ = { unregisterListener: () => undefined }
    }],
  ])('falls back to the page fetch with credentials restored when %s', async (_case, setUp) => {
    setUp()
    const pageCalls = stubPageFetch(() => jsonResponse({ documents: [] }, 200))
    const response = await hostFetch(URL_, options)
    expect(response.status).toBe(200)
    expect(pageCalls).toHaveLength(1)
    expect(pageCalls[0].init).toBe(options)
    expect(pageCalls[0].init?.credentials).toBe('include')
  })

  it('leaves an already aborted request to the page fetch without calling the host', async () => {
    host = installFakeHost(fakeHttpService())
    const controller = new AbortController()
    controller.abort()
    const aborted = { ...options, signal: controller.signal }
    const pageCalls = stubPageFetch((_url, init) =>
      init?.signal?.aborted ? Promise.reject(new DOMException('The operation was aborted.', 'AbortError')) : jsonResponse({}),
    )
    await expect(hostFetch(URL_, aborted)).rejects.toMatchObject({ name: 'AbortError' })
    expect(host.calls).toEqual([])
    expect(pageCalls[0].init).toBe(aborted)
  })

  it('lets the page fetch failure reach the caller when both paths fail', async () => {
    host = installFakeHost()
    stubPageFetch(() => Promise.reject(new TypeError('Failed to fetch')))
    await expect(hostFetch(URL_, options)).rejects.toThrow('Failed to fetch')
  })
})
