import { jsonResponse } from '../../test/page-fetch'
import type { fakeBackend } from '../../shell/testing/fake-backend'
import type { RegistrationReply } from '../registration-api'

/**
 * Serves the registration agent's conversation endpoint: each request gets the next reply (a
 * number is an error status). Returns the request bodies in order.
 */
export function scriptRegistrationAgent(backend: ReturnType<typeof fakeBackend>, replies: (RegistrationReply | number)[]) {
  backend.onRest('POST /onboarding/chat', () => {
    const reply = replies.shift()
    if (reply === undefined) return jsonResponse({ error: 'Unexpected message' }, 500)
    return typeof reply === 'number' ? jsonResponse({}, reply) : jsonResponse(reply)
  })
  return () => backend.restRequests('POST /onboarding/chat').map((request) => request.body)
}
