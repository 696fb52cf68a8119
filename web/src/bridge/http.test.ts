import { afterEach, describe, expect, it } from 'vitest'
import { fetch as hostHttpFetch } from './http'
import { FAKE_BODY_ID, FAKE_REQUEST_ID, fakeHttpService, installFakeHost, type FakeHost } from '../test/fake-host'

const URL_ = 'https://api.example.test/api/ai/chat'

let host: FakeHost | undefined
afterEach(() => host?.uninstall())

function clientConfig(fake: FakeHost): Record<string, unknown> {
  return fake.calls.find((call) => call.cmd === 'plugin:http|fetch')?.args.clientConfig as Record<string, unknown>
}

function count(fake: FakeHost, cmd: string): number {
  return fake.commands().filter((name) => name === cmd).length
}

describe('host HTTP binding: request', () => {
  it('sends method, url, the caller headers first then the standard ones, and the body bytes', async () => {
    host = installFakeHost(fakeHttpService())
    await hostHttpFetch(URL_, {
      method: 'POST',
      headers: { 'X-Appwrite-JWT': 'jwt-1', 'X-Count': 3 as unknown as string },
      body: 'héllo',
    })
    const config = clientConfig(host)
    expect(config).toMatchObject({ method: 'POST', url: URL_ })
    expect(config.headers).toEqual([
      ['X-Appwrite-JWT', 'jwt-1'],
      ['X-Count', '3'],
      ['content-type', 'text/plain;charset=UTF-8'],
    ])
    expect(config.data).toBeInstanceOf(Uint8Array)
    expect(new TextDecoder().decode(config.data as Uint8Array)).toBe('héllo')
    expect(config).not.toHaveProperty('maxRedirections')
  })

  it.each([
    ['a Headers object', new Headers([['Content-Type', 'application/json']])],
    ['a list of pairs', [['Content-Type', 'application/json']] as [string, string][]],
    ['a plain object', { 'Content-Type': 'application/json' }],
  ])('takes the caller headers given as %s without repeating them', async (_form, headers) => {
    host = installFakeHost(fakeHttpService())
    await hostHttpFetch(URL_, { method: 'POST', headers, body: '{}' })
    const names = (clientConfig(host).headers as [string, string][]).map(([name]) => name.toLowerCase())
    expect(names).toEqual(['content-type'])
  })

  it('sends a null body for an empty one and passes host options only when given', async () => {
    host = installFakeHost(fakeHttpService())
    await hostHttpFetch(URL_, { method: 'GET', maxRedirections: 2, connectTimeout: 500 } as RequestInit)
    expect(clientConfig(host)).toMatchObject({ data: null, maxRedirections: 2, connectTimeout: 500 })
    expect(clientConfig(host)).not.toHaveProperty('proxy')
  })
})

describe('host HTTP binding: response', () => {
  it.each(['Uint8Array', 'ArrayBuffer', 'number[]'] as const)(
    'streams n chunks in n + 1 reads from %s replies',
    async (replyForm) => {
      host = installFakeHost(fakeHttpService({ chunks: ['data: a\n', 'data: b\n', 'data: c\n'], replyForm }))
      const response = await hostHttpFetch(URL_)
      expect(await response.text()).toBe('data: a\ndata: b\ndata: c\n')
      expect(count(host, 'plugin:http|fetch_read_body')).toBe(4)
      expect(host.calls.find((call) => call.cmd === 'plugin:http|fetch_read_body')?.args).toEqual({ rid: FAKE_BODY_ID })
      expect(count(host, 'plugin:http|fetch_cancel_body')).toBe(0)
    },
  )

  it('gives status, status text, headers and the final url, also on clones', async () => {
    host = installFakeHost(
      fakeHttpService({
        status: 500,
        statusText: 'Internal Server Error',
        url: 'https://api.example.test/api/redirected',
        headers: [['Content-Type', 'application/json']],
        chunks: ['{"error":"boom"}'],
      }),
    )
    const response = await hostHttpFetch(URL_)
    for (const answer of [response, response.clone()]) {
      expect(answer.status).toBe(500)
      expect(answer.statusText).toBe('Internal Server Error')
      expect(answer.url).toBe('https://api.example.test/api/redirected')
      expect(answer.headers.get('content-type')).toBe('application/json')
    }
    expect(await response.json()).toEqual({ error: 'boom' })
  })

  it.each([204, 205, 304])('gives no body for status %i and never reads one', async (status) => {
    host = installFakeHost(fakeHttpService({ status, chunks: ['ignored'] }))
    const response = await hostHttpFetch(URL_)
    expect(response.status).toBe(status)
    expect(response.body).toBeNull()
    expect(count(host, 'plugin:http|fetch_read_body')).toBe(0)
  })

  it('cancels the body on the host once, however often the stream is cancelled', async () => {
    host = installFakeHost(fakeHttpService({ chunks: ['a', 'b'] }))
    const body = (await hostHttpFetch(URL_)).body!
    const reader = body.getReader()
    expect(new TextDecoder().decode((await reader.read()).value)).toBe('a')
    await reader.cancel()
    await reader.cancel()
    expect(host.calls.filter((call) => call.cmd === 'plugin:http|fetch_cancel_body')).toEqual([
      { cmd: 'plugin:http|fetch_cancel_body', args: { rid: FAKE_BODY_ID } },
    ])
  })

  it('errors the stream and cancels the body when a read fails', async () => {
    host = installFakeHost({
      ...fakeHttpService(),
      'plugin:http|fetch_read_body': () => {
        throw new Error('connection reset')
      },
    })
    const response = await hostHttpFetch(URL_)
    await expect(response.text()).rejects.toThrow('connection reset')
    expect(count(host, 'plugin:http|fetch_cancel_body')).toBe(1)
  })

  it('rejects a reply that is not bytes', async () => {
    host = installFakeHost({ ...fakeHttpService(), 'plugin:http|fetch_read_body': () => 'text' })
    await expect((await hostHttpFetch(URL_)).text()).rejects.toThrow('malformed response body chunk')
  })
})

describe('host HTTP binding: abort', () => {
  it('rejects an already aborted request without calling the host', async () => {
    host = installFakeHost(fakeHttpService())
    const controller = new AbortController()
    controller.abort()
    await expect(hostHttpFetch(URL_, { signal: controller.signal })).rejects.toThrow('Request cancelled')
    expect(host.calls).toEqual([])
  })

  it('cancels the request when the abort comes while the host registers it', async () => {
    const controller = new AbortController()
    host = installFakeHost({
      ...fakeHttpService(),
      'plugin:http|fetch': () => {
        controller.abort()
        return FAKE_REQUEST_ID
      },
    })
    await expect(hostHttpFetch(URL_, { signal: controller.signal })).rejects.toThrow('Request cancelled')
    expect(host.commands()).toEqual(['plugin:http|fetch', 'plugin:http|fetch_cancel'])
    expect(host.calls[1].args).toEqual({ rid: FAKE_REQUEST_ID })
  })

  it('cancels the request when the abort comes while waiting for the response', async () => {
    host = installFakeHost(fakeHttpService({ pending: true }))
    const controller = new AbortController()
    const pending = hostHttpFetch(URL_, { signal: controller.signal })
    await expect.poll(() => host!.commands()).toContain('plugin:http|fetch_send')
    controller.abort()
    await expect(pending).rejects.toThrow('Request cancelled')
    expect(host.calls.filter((call) => call.cmd === 'plugin:http|fetch_cancel')).toEqual([
      { cmd: 'plugin:http|fetch_cancel', args: { rid: FAKE_REQUEST_ID } },
    ])
  })

  it('errors the body with "Request cancelled" and cancels it once when aborted while reading', async () => {
    host = installFakeHost(fakeHttpService({ chunks: ['a', 'b'] }))
    const controller = new AbortController()
    const reader = (await hostHttpFetch(URL_, { signal: controller.signal })).body!.getReader()
    await reader.read()
    controller.abort()
    await expect(reader.read()).rejects.toThrow('Request cancelled')
    await reader.cancel().catch(() => undefined)
    expect(count(host, 'plugin:http|fetch_cancel_body')).toBe(1)
    expect(count(host, 'plugin:http|fetch_cancel')).toBe(0)
  })

  it('leaves a fully read body alone on a later abort', async () => {
    host = installFakeHost(fakeHttpService({ chunks: ['a'] }))
    const controller = new AbortController()
    await (await hostHttpFetch(URL_, { signal: controller.signal })).text()
    controller.abort()
    expect(count(host, 'plugin:http|fetch_cancel_body')).toBe(0)
    expect(count(host, 'plugin:http|fetch_cancel')).toBe(0)
  })
})
