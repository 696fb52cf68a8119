import { vi } from 'vitest'

/** One request that reached the page's own fetch. */
export interface PageFetchCall {
  url: string
  init?: RequestInit
}

export type PageFetchAnswer = (url: string, init?: RequestInit) => Response | Promise<Response>

/** Replaces the page's fetch with `answer`, recording every call. */
export function stubPageFetch(answer: PageFetchAnswer): PageFetchCall[] {
  const calls: PageFetchCall[] = []
  vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = input instanceof Request ? input.url : String(input)
    calls.push({ url, init })
    return answer(url, init)
  })
  return calls
}

export function jsonResponse(body: unknown, status = 200, headers: Record<string, string> = {}): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json', ...headers } })
}

/** The value of header `name` of a recorded call, whatever form its headers took. */
export function sentHeader(call: PageFetchCall, name: string): string | null {
  return new Headers(call.init?.headers).get(name)
}
