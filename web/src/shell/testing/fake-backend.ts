import { API_URL, APPWRITE_ENDPOINT, DATABASE_ID } from '../../core/settings'
import { fakeAppwrite, type FakeAccount } from '../../test/fake-appwrite'
import { jsonResponse, stubPageFetch } from '../../test/page-fetch'

/** Appwrite operations that can be made to fail with a server error. */
export type FailingOperation =
  | 'account'
  | 'create-session'
  | 'delete-session'
  | 'list-memberships'
  | 'create-organisation'
  | 'create-membership'

export type RestHandler = (body: unknown) => Response | Promise<Response>

export interface RecordedRequest {
  server: 'appwrite' | 'rest'
  method: string
  /** Path below the Appwrite endpoint or the API base, with its query. */
  path: string
  /** Decoded JSON body, if any. */
  body: unknown
}

const DOCUMENTS_PATH = `/databases/${DATABASE_ID}/collections/`

function appwriteError(message: string, status: number): Response {
  return jsonResponse({ message, code: status, type: 'general_error' }, status)
}

function decodeBody(init?: RequestInit): unknown {
  return typeof init?.body === 'string' ? JSON.parse(init.body) : undefined
}

/**
 * The page's fetch answering as the Appwrite server (accounts with passwords, sessions,
 * memberships and organisations) and as the REST API (handlers per "METHOD /path"). Every request
 * is recorded in order.
 */
export function fakeBackend(options: { account?: FakeAccount | null; memberships?: Record<string, string> } = {}) {
  const appwrite = fakeAppwrite(options.account ?? null, { ...options.memberships })
  const passwords = new Map<string, { password: string; account: FakeAccount }>()
  const documents: Record<string, { $id: string; [field: string]: unknown }[]> = {
    organisations: [],
    user_organisations: [],
  }
  const failing = new Map<FailingOperation, string>()
  const restHandlers = new Map<string, RestHandler>()
  const requests: RecordedRequest[] = []

  const failure = (operation: FailingOperation): Response | undefined => {
    const message = failing.get(operation)
    return message === undefined ? undefined : appwriteError(message, 500)
  }

  const answerAppwrite = (url: URL, method: string, body: unknown): Response => {
    const path = url.pathname.slice(new URL(APPWRITE_ENDPOINT).pathname.length)
    if (method === 'GET' && path === '/account') return failure('account') ?? appwrite.answer(url.href, { method })!
    if (method === 'POST' && path === '/account/sessions/email') {
      const { email, password } = body as { email: string; password: string }
      const known = passwords.get(email)
      if (failing.has('create-session')) return failure('create-session')!
      if (appwrite.state.account) return appwriteError('Creation of a session is prohibited when a session is active.', 401)
      if (!known || known.password !== password) return appwriteError('Invalid credentials. Please check the email and password.', 401)
      appwrite.state.account = known.account
      return jsonResponse({ $id: 'session-1', userId: known.account.$id, current: true }, 201)
    }
    if (method === 'DELETE' && path === '/account/sessions/current') {
      if (failing.has('delete-session')) return failure('delete-session')!
      appwrite.state.account = null
      return new Response(null, { status: 204 })
    }
    if (path.startsWith(DOCUMENTS_PATH)) {
      const collection = path.slice(DOCUMENTS_PATH.length).split('/')[0]
      if (method === 'GET' && collection === 'user_organisations') {
        return failure('list-memberships') ?? appwrite.answer(url.href, { method })!
      }
      if (method === 'POST' && collection in documents) {
        const fail = failure(collection === 'organisations' ? 'create-organisation' : 'create-membership')
        if (fail) return fail
        const { documentId, data } = body as { documentId: string; data: Record<string, unknown> }
        documents[collection].push({ $id: documentId, ...data })
        if (collection === 'user_organisations') {
          appwrite.state.memberships[String(data.user_id)] = String(data.organisation_id)
        }
        return jsonResponse({ $id: documentId, ...data }, 201)
      }
    }
    return appwrite.answer(url.href, { method })!
  }

  const pageCalls = stubPageFetch(async (target, init) => {
    const method = init?.method ?? 'GET'
    const body = decodeBody(init)
    const url = new URL(target)
    if (target.startsWith(APPWRITE_ENDPOINT)) {
      requests.push({ server: 'appwrite', method, path: target.slice(APPWRITE_ENDPOINT.length), body })
      return answerAppwrite(url, method, body)
    }
    const path = target.slice(API_URL.length)
    requests.push({ server: 'rest', method, path, body })
    const handler = restHandlers.get(`${method} ${path}`) ?? restHandlers.get(`${method} ${path.split('?')[0]}`)
    return handler ? handler(body) : jsonResponse({ error: `No route for ${method} ${path}` }, 404)
  })

  return {
    appwrite,
    documents,
    requests,
    pageCalls,
    /** Registers an account that can sign in with `password`. */
    addUser(account: FakeAccount, password: string) {
      passwords.set(account.email, { password, account })
    },
    fail(operation: FailingOperation, message = 'Server error') {
      failing.set(operation, message)
    },
    /** Answers "METHOD /path" (query optional) of the REST API. */
    onRest(route: string, handler: RestHandler) {
      restHandlers.set(route, handler)
    },
    /** The REST requests to `route` ("METHOD /path"), in order. */
    restRequests(route: string): RecordedRequest[] {
      const [method, path] = route.split(' ')
      return requests.filter(
        (request) => request.server === 'rest' && request.method === method && request.path.split('?')[0] === path,
      )
    },
  }
}

/** A promise with its resolve function, for answers the test releases at a moment of its choice. */
export function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((done) => {
    resolve = done
  })
  return { promise, resolve }
}
