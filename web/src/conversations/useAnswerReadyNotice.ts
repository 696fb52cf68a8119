import { useCallback, useMemo, useRef } from 'react'
import { ANSWER_READY_NOTICE_MS } from '../core/settings'
import { announceAnswerReady } from './announce-answer-ready'
import { answerReadyBody, shouldAnnounceAnswer } from './answer-ready'

/**
 * Tells the user about an answer that finished while they were away from the window: `sent` when a
 * question goes out, `answered` when its answer is complete.
 */
export function useAnswerReadyNotice() {
  const sentAt = useRef(0)
  const sent = useCallback(() => {
    sentAt.current = performance.now()
  }, [])
  const answered = useCallback((content: string, route: string) => {
    const finished = { elapsedMs: performance.now() - sentAt.current, windowFocused: document.hasFocus() }
    const body = answerReadyBody(content)
    if (body !== '' && shouldAnnounceAnswer(finished, ANSWER_READY_NOTICE_MS)) void announceAnswerReady(body, route)
  }, [])
  return useMemo(() => ({ sent, answered }), [sent, answered])
}
