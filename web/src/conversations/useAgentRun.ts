import { useCallback, useEffect, useMemo, useReducer, useRef } from 'react'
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

      /** Ends the request once; answers the text it received, or nothing when it had already ended. */
      const finish = (): string | null => {
        if (finished) return null
        finished = true
        const receivedText = liveText.received()
        liveText.reset()
        dispatch({ type: 'finish' })
        if (runningRef.current?.controller === controller) runningRef.current = null
        return receivedText
      }
      runningRef.current = { controller, finish }
      const whileRunning =
        <A extends unknown[]>(handler: (...args: A) => void) =>
        (...args: A): void => {
          if (!finished) handler(...args)
        }

      try {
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
            }),
            onToken: whileRunning((text) => {
              if (liveText.received() === '') dispatch({ type: 'text' })
              liveText.append(text)
            }),
            onComplete: (completion) => {
              const receivedText = finish()
              if (receivedText !== null) outcome.completed(completion, receivedText)
            },
            onError: (message, code) => {
              const receivedText = finish()
              if (receivedText !== null) outcome.failed(message, code, receivedText)
            },
          },
        )
      } catch (error) {
        const receivedText = finish()
        const message = error instanceof Error && error.message ? error.message : 'The request failed'
        if (receivedText !== null) outcome.failed(message, undefined, receivedText)
      }
      const receivedText = finish()
      if (receivedText !== null) outcome.unfinished(receivedText)
    },
    [liveText],
  )

  /** Stops the running request; it then ends as stopped. */
  const stop = useCallback(() => runningRef.current?.controller.abort(), [])
  const isRunning = useCallback(() => runningRef.current !== null, [])

  return { working, liveText, start, stop, discard, isRunning }
}
