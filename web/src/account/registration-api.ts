import { apiPost } from '../core/api'

/** A completed registration: the account's address and its organisation. */
export interface CompletedRegistration {
  email?: string
  organisationName?: string
}

export interface RegistrationReply {
  sessionId?: string
  step?: string
  reply?: string
  done?: boolean
  registration?: CompletedRegistration
}

/** The registration agent's conversation endpoint; the agent checks the verification token. */
export async function sendRegistrationMessage(
  body: { captchaToken?: string } | { sessionId: string; message: string },
): Promise<RegistrationReply> {
  return (await apiPost<RegistrationReply | null>('/onboarding/chat', body)) ?? {}
}
