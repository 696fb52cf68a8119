import { memo, useDeferredValue, useEffect, useMemo, useRef, useSyncExternalStore } from 'react'
import { cx } from '../ui/class-names'
import { MarkdownText } from '../ui/MarkdownText'
import { AnswerFooter } from './AnswerFooter'
import { AnswerStatusMark } from './AnswerStatusMark'
import type { ChatMessage } from './chat-message'
import type { LiveText } from './live-text'
import { splitMarkdownBlocks } from './markdown-blocks'
import { MessageAvatar } from './MessageAvatar'
import { QueryEvidence } from './QueryEvidence'

/**
 * Blocks off screen skip layout and painting: a long answer costs little beyond what is in view.
 * Ordered lists are left out: their numbers sit outside their box, where paint containment would
 * cut off long ones.
 */
const OFFSCREEN_BLOCKS_SKIPPED = '[&>:not(ol)]:[content-visibility:auto] [&>:not(ol)]:[contain-intrinsic-size:auto_5rem]'

const noSubscription = () => () => undefined
const noText = () => ''

type AnswerBubbleProps = { message: ChatMessage; liveText?: undefined } | { liveText: LiveText; message?: undefined }

/**
 * An answer of the agent: the finished `message`, or the answer still streaming in as `liveText`.
 * The live text renders in the background (a deferred value, so each block parses in short slices
 * of work) at most once per display frame. The list keeps an answer at one place from its first
 * piece to its finished message, so the hand-over keeps every block already rendered and parses
 * only blocks that changed.
 */
export const AnswerBubble = memo(function AnswerBubble({ message, liveText }: AnswerBubbleProps) {
  const streaming = message === undefined
  const shown = useDeferredValue(useSyncExternalStore(liveText?.subscribe ?? noSubscription, liveText?.shown ?? noText))
  const text = streaming ? shown : message.content
  const blocks = useMemo(() => splitMarkdownBlocks(text, { streaming }), [text, streaming])
  const endRef = useRef<HTMLDivElement>(null)

  useEffect(() => {
    if (streaming) endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' })
  }, [streaming, text])

  if (text === '' && !message?.status) return null
  return (
    <article aria-live={streaming ? 'off' : undefined} className="space-y-1.5">
      <MessageAvatar role="assistant" error={message?.error} />
      <div className="space-y-2 pl-9">
        <MarkdownText blocks={blocks} className={cx(OFFSCREEN_BLOCKS_SKIPPED, message?.error && 'text-destructive')} />
        {message && <QueryEvidence richResponse={message.richResponse} />}
        {message?.status && <AnswerStatusMark status={message.status} />}
        {message && <AnswerFooter message={message} />}
      </div>
      {streaming && <div ref={endRef} />}
    </article>
  )
})
