/** A stand-in for the desktop host's invoke entry, installed as window.__HALVEX_HOST__. */

export type InvokeHandler = (args: HalvexInvokeArgs) => unknown

export interface InvokeCall {
  cmd: string
  args: HalvexInvokeArgs
}

export interface FakeHost {
  /** Every call in order, refused ones included. */
  calls: InvokeCall[]
  /** The operation names called, in order. */
  commands(): string[]
  uninstall(): void
}

/** Answers calls from `handlers`; any other operation is refused like the host's permission table does. */
export function installFakeHost(handlers: Record<string, InvokeHandler> = {}): FakeHost {
  const calls: InvokeCall[] = []
  window.__HALVEX_HOST__ = {
    invoke: async (cmd, args = {}) => {
      calls.push({ cmd, args })
      const handler = handlers[cmd]
      if (!handler) throw new Error(`Command ${cmd} not allowed by ACL`)
      return handler(args)
    },
  }
  return {
    calls,
    commands: () => calls.map((call) => call.cmd),
    uninstall: () => {
      delete window.__HALVEX_HOST__
    },
  }
}

export type ByteReplyForm = 'Uint8Array' | 'ArrayBuffer' | 'number[]'

export interface FakeHttpReply {
  status?: number
  statusText?: string
  url?: string
  headers?: [string, string][]
  /** Body chunks the host hands out one read at a time. */
  chunks?: string[]
  /** The form in which byte replies are delivered. */
  replyForm?: ByteReplyForm
  /** Keep "fetch_send" waiting until "fetch_cancel" rejects it, as for a slow server. */
  pending?: boolean
}

export const FAKE_REQUEST_ID = 7
export const FAKE_BODY_ID = 8

function byteReply(bytes: Uint8Array, form: ByteReplyForm): unknown {
  if (form === 'ArrayBuffer') return bytes.slice().buffer
  if (form === 'number[]') return Array.from(bytes)
  return bytes
}

/** Handlers of the host's HTTP service answering every request with `reply`. */
export function fakeHttpService(reply: FakeHttpReply = {}): Record<string, InvokeHandler> {
  const encoder = new TextEncoder()
  const remaining = [...(reply.chunks ?? [])]
  const form = reply.replyForm ?? 'Uint8Array'
  let rejectPending: ((error: Error) => void) | undefined

  return {
    'plugin:http|fetch': () => FAKE_REQUEST_ID,
    'plugin:http|fetch_send': () =>
      reply.pending
        ? new Promise((_resolve, reject) => {
            rejectPending = reject
          })
        : {
            status: reply.status ?? 200,
            statusText: reply.statusText ?? 'OK',
            url: reply.url ?? 'https://api.example.test/final',
            headers: reply.headers ?? [],
            rid: FAKE_BODY_ID,
          },
    'plugin:http|fetch_read_body': () => {
      const chunk = remaining.shift()
      const data = chunk === undefined ? new Uint8Array(0) : encoder.encode(chunk)
      return byteReply(Uint8Array.from([...data, chunk === undefined ? 1 : 0]), form)
    },
    'plugin:http|fetch_cancel': () => {
      rejectPending?.(new Error('Request canceled'))
      return null
    },
    'plugin:http|fetch_cancel_body': () => null,
  }
}
