import { API_URL } from '../core/settings'
import { fakeAppwrite, type FakeAccount } from './fake-appwrite'
import { jsonResponse, stubPageFetch, type PageFetchAnswer, type PageFetchCall } from './page-fetch'

export const SIGNED_IN_USER: FakeAccount = { $id: 'user-1', email: 'ada@example.test', name: 'Ada' }

/**
 * The page's fetch answering for both servers: a fake Appwrite server and the REST API, whose
 * answers are served one per request in order (the last one repeats).
 */
export function fakeServices(account: FakeAccount | null = SIGNED_IN_USER) {
  const appwrite = fakeAppwrite(account)
  let restAnswers: PageFetchAnswer[] = [() => jsonResponse({})]
  const pageCalls: PageFetchCall[] = stubPageFetch((url, init) => {
    const fromAppwrite = appwrite.answer(url, init)
    if (fromAppwrite) return fromAppwrite
    const answer = restAnswers.length > 1 ? restAnswers.shift()! : restAnswers[0]
    return answer(url, init)
  })
  return {
    appwrite,
    pageCalls,
    restCalls: (): PageFetchCall[] => pageCalls.filter((call) => call.url.startsWith(API_URL)),
    serve: (...answers: PageFetchAnswer[]): void => {
      restAnswers = answers
    },
  }
}
