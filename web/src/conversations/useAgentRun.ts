import { startTransition, useCallback, useEffect, useMemo, useReducer, useRef } from 'react'
import type { AgentChatRequest, AgentCompletion } from './agent-chat-types'
import type { AgentInteraction } from './chat-message'
import { createLiveText } from './live-text'
import { streamAgentChat } from './stream-agent-chat'
import { IDLE_WORKING, workingReducer } from './working-state'

/** How the page learns the end of a request; each receives the answer text that arrived. */
export interface RunOutcome {
  completed(completion: AgentCompletion, receivedText: string): void
  failed(message: string, code: string | undefined, receivedText: string): void
  /** The stream client returned without a final callback. */
  unfinished(receivedText: string): void
  /** The agent asked the user a question while working. */
  asked(interaction: AgentInteraction): void
  /** The server named the conversation the answer is stored in, before the answer ends. */
  started(conversationId: string): void
}

/**
 * Runs one agent request at a time and holds its working state: phases, tools, plan, progress,
 * findings and the live answer text (outside the rendered state, refreshed once per display frame).
 * A request finishes exactly once, at its first final callback; later events of its stream are
 * ignored. Leaving the page discards the running request.
 */
export function useAgentRun() {
  const [working, dispatch] = useReducer(workingReducer, IDLE_WORKING)
  const liveText = useMemo(() => createLiveText(), [])
  const runningRef = useRef<{ controller: AbortController; finish: () => string | null } | null>(null)

  /** Stops the running request without reporting its end: nothing of it reaches the page any more. */
  const discard = useCallback(() => {
    const running = runningRef.current
    running?.finish()
    running?.controller.abort()
  }, [])

  useEffect(() => discard, [discard])

  const start = useCallback(
    async (request: Omit<AgentChatRequest, 'signal'>, outcome: RunOutcome): Promise<void> => {
      const controller = new AbortController()
      let finished = false
      liveText.reset()
      dispatch({ type: 'start', at: Date.now() })

      /**
       * Ends the request once; answers the text it received, or nothing when it had already ended.
       * The live text stays on screen until the page shows the outcome in its place.
       */
      const finish = (): string | null => {
        if (finished) return null
        finished = true
        liveText.hold()
        dispatch({ type: 'finish' })
        if (runningRef.current?.controller === controller) runningRef.current = null
        return liveText.received()
      }
      /**
       * Ends the request with its outcome, as one background update: a long answer renders in
       * short slices of work and replaces the live answer in a single commit.
       */
      const end = (report: (receivedText: string) => void): void =>
        startTransition(() => {
          const receivedText = finish()
          if (receivedText !== null) report(receivedText)
        })
      runningRef.current = { controller, finish }
      const whileRunning =
        <A extends unknown[]>(handler: (...args: A) => void) =>
        (...args: A): void => {
          if (!finished) handler(...args)
        }

      await streamAgentChat(
        { ...request, signal: controller.signal },
        {
          onThinking: whileRunning(() => dispatch({ type: 'thinking' })),
          onToolStart: whileRunning((tool) => dispatch({ type: 'toolStart', tool })),
          onToolComplete: whileRunning((tool) => dispatch({ type: 'toolComplete', tool })),
          onPlan: whileRunning((plan) => dispatch({ type: 'plan', plan })),
          onProgress: whileRunning((progress) => dispatch({ type: 'progress', progress })),
          onFinding: whileRunning((finding) => dispatch({ type: 'finding', finding })),
          onEvent: whileRunning((type, event) => {
            if (type === 'interaction.required') outcome.asked(event)
            if (type === 'conversation.started' && typeof event.conversationId === 'string' && event.conversationId !== '') {
              outcome.started(event.conversationId)
            }
          }),
          onToken: whileRunning((text) => {
            if (liveText.received() === '') dispatch({ type: 'text' })
            liveText.append(text)
          }),
          onComplete: (completion) => end((receivedText) => outcome.completed(completion, receivedText)),
          onError: (message, code) => end((receivedText) => outcome.failed(message, code, receivedText)),
        },
      )
      end(outcome.unfinished)
    },
    [liveText],
  )

  /** Stops the running request; it then ends as stopped. */
  const stop = useCallback(() => runningRef.current?.controller.abort(), [])
  const isRunning = useCallback(() => runningRef.current !== null, [])

  return { working, liveText, start, stop, discard, isRunning }
}
