import { afterEach, describe, expect, it } from 'vitest'
import { hostBodyStream, type UnreadBodyRegistry } from './http-body'
import { FAKE_BODY_ID, fakeHttpService, installFakeHost, type FakeHost } from '../test/fake-host'

let host: FakeHost | undefined
afterEach(() => host?.uninstall())

/** A registry whose collection the test triggers itself. */
function manualRegistry(): UnreadBodyRegistry & { collect(): void } {
  const drops: (() => void)[] = []
  return {
    register: (_stream, dropIfUnread) => drops.push(dropIfUnread),
    collect: () => drops.forEach((drop) => drop()),
  }
}

const cancels = (fake: FakeHost): number => fake.commands().filter((cmd) => cmd === 'plugin:http|fetch_cancel_body').length

describe('host body stream: bodies let go of unread', () => {
  it.each([
    ['never read', async () => undefined, 1],
    ['read in part', async (body: ReadableStream<Uint8Array>) => void (await body.getReader().read()), 1],
    ['read to the end', async (body: ReadableStream<Uint8Array>) => void (await new Response(body).text()), 0],
    ['cancelled by the page', async (body: ReadableStream<Uint8Array>) => body.cancel(), 1],
  ])('a body %s is dropped on the host at most once when collected', async (_case, use, expected) => {
    host = installFakeHost(fakeHttpService({ chunks: ['a', 'b'] }))
    const registry = manualRegistry()
    await use(hostBodyStream(FAKE_BODY_ID, undefined, registry))
    registry.collect()
    expect(cancels(host)).toBe(expected)
    expect(host.calls.filter((call) => call.cmd === 'plugin:http|fetch_cancel_body').every((call) => call.args.rid === FAKE_BODY_ID)).toBe(true)
  })
})
