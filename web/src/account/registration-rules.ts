/** One line of the registration conversation. */
export interface TranscriptEntry {
  role: 'agent' | 'user'
  text: string
}

/** At most this many bullets stand for a password answer in the transcript. */
const MAX_MASK_LENGTH = 12

/** How a password answer appears in the transcript: one bullet per character, at most 12. */
export function maskedAnswer(answer: string): string {
  return '•'.repeat(Math.min([...answer].length, MAX_MASK_LENGTH))
}

/** The answer as the transcript shows it; only answers given at the password step are masked. */
export function transcriptAnswer(answer: string, atPasswordStep: boolean): string {
  return atPasswordStep ? maskedAnswer(answer) : answer
}

export function composerPlaceholder(step: string, complete: boolean): string {
  if (complete) return 'Registration complete'
  return step === 'password' ? 'Password (at least 8 characters)' : 'Type your answer…'
}

/** Body of the first request of the conversation; without a token the member is left out. */
export function startRequestBody(captchaToken: string | null): { captchaToken?: string } {
  return captchaToken ? { captchaToken } : {}
}
