import { hostBodyStream, REQUEST_CANCELLED } from './http-body'
import { invoke } from './invoke'

/** Statuses whose responses never carry a body. */
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304])

/** Request options of the host's HTTP client, on top of the standard ones. */
export interface HostRequestInit extends RequestInit {
  maxRedirections?: number
  connectTimeout?: number
  proxy?: unknown
  danger?: unknown
}

interface FetchSendReply {
  status: number
  statusText: string
  url: string
  headers: [string, string][]
  rid: number
}

function throwIfCancelled(signal: AbortSignal | null | undefined): void {
  if (signal?.aborted) throw new Error(REQUEST_CANCELLED)
}

/** The caller's headers first, then those the standard request adds that are not yet present. */
function headerPairs(given: HeadersInit | undefined, request: Request): [string, string][] {
  const pairs: [string, string][] =
    given instanceof Headers
      ? [...given]
      : Array.isArray(given)
        ? given.map(([name, value]) => [name, String(value)])
        : Object.entries(given ?? {}).map(([name, value]) => [name, String(value)])
  const present = new Set(pairs.map(([name]) => name.toLowerCase()))
  request.headers.forEach((value, name) => {
    if (!present.has(name)) pairs.push([name, value])
  })
  return pairs
}

async function bodyBytes(request: Request): Promise<Uint8Array | null> {
  const bytes = new Uint8Array(await request.arrayBuffer())
  return bytes.length === 0 ? null : bytes
}

/** Gives the response (and every clone of it) the final URL the host reached. */
function withFinalUrl(response: Response, url: string): Response {
  const cloneResponse = response.clone.bind(response)
  Object.defineProperties(response, {
    url: { value: url },
    clone: { value: () => withFinalUrl(cloneResponse(), url) },
  })
  return response
}

/**
 * Sends a request through the desktop host's HTTP service and answers like the standard fetch:
 * a response with the host's status, headers and final URL, and a body streamed from the host.
 * An abort of the signal cancels the request on the host and rejects with "Request cancelled".
 */
export async function fetch(input: RequestInfo | URL, init: HostRequestInit = {}): Promise<Response> {
  const { maxRedirections, connectTimeout, proxy, danger, signal: initSignal, ...requestInit } = init
  const signal = initSignal ?? (input instanceof Request ? input.signal : undefined)
  throwIfCancelled(signal)

  const hostOptions = Object.fromEntries(
    Object.entries({ maxRedirections, connectTimeout, proxy, danger }).filter(([, value]) => value !== undefined),
  )
  const request = new Request(input, requestInit)
  const headers = headerPairs(requestInit.headers, request)
  const data = await bodyBytes(request)
  throwIfCancelled(signal)

  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: { method: request.method, url: request.url, headers, data, ...hostOptions },
  })
  const cancelRequest = (): void => {
    invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined)
  }
  if (signal?.aborted) {
    cancelRequest()
    throw new Error(REQUEST_CANCELLED)
  }

  signal?.addEventListener('abort', cancelRequest)
  let reply: FetchSendReply
  try {
    reply = await invoke<FetchSendReply>('plugin:http|fetch_send', { rid })
  } catch (error) {
    throw signal?.aborted ? new Error(REQUEST_CANCELLED) : error
  } finally {
    signal?.removeEventListener('abort', cancelRequest)
  }

  const hasBody = !NULL_BODY_STATUSES.has(reply.status)
  if (signal?.aborted) {
    // The host answered although the request was cancelled meanwhile: drop the unread body.
    if (hasBody) invoke('plugin:http|fetch_cancel_body', { rid: reply.rid }).catch(() => undefined)
    throw new Error(REQUEST_CANCELLED)
  }
  const body = hasBody ? hostBodyStream(reply.rid, signal) : null
  const response = new Response(body, { status: reply.status, statusText: reply.statusText, headers: reply.headers })
  return withFinalUrl(response, reply.url)
}
