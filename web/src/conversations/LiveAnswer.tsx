import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react'
import { MarkdownText } from '../ui/MarkdownText'
import type { LiveText } from './live-text'
import { splitMarkdownBlocks } from './markdown-blocks'
import { MessageAvatar } from './MessageAvatar'

/**
 * The answer while it streams in. It alone follows the live text (refreshed once per display
 * frame); finished Markdown blocks keep their rendering and only the growing block is parsed again.
 */
export function LiveAnswer({ liveText }: { liveText: LiveText }) {
  const text = useSyncExternalStore(liveText.subscribe, liveText.shown)
  const blocks = useMemo(() => splitMarkdownBlocks(text), [text])
  const endRef = useRef<HTMLDivElement>(null)

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' })
  }, [text])

  if (text === '') return null
  return (
    <article aria-live="off" className="space-y-1.5">
      <MessageAvatar role="assistant" />
      <div className="space-y-2 pl-9">
        {blocks.map((block, index) => (
          <MarkdownText key={index} text={block} />
        ))}
      </div>
      <div ref={endRef} />
    </article>
  )
}
