import { useEffect, useRef } from 'react'
import { cx } from '../ui/class-names'
import { Spinner } from '../ui/Spinner'
import type { CompletedRegistration } from './registration-api'
import type { TranscriptEntry } from './registration-rules'
import { RegistrationCompleteCard } from './RegistrationCompleteCard'

interface RegisterTranscriptProps {
  transcript: TranscriptEntry[]
  busy: boolean
  registration: CompletedRegistration | null
}

/** The conversation so far: the agent on the left, the user on the right; follows the newest entry. */
export function RegisterTranscript({ transcript, busy, registration }: RegisterTranscriptProps) {
  const endRef = useRef<HTMLDivElement>(null)

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' })
  }, [transcript, busy])

  return (
    <div className="min-h-0 flex-1 overflow-y-auto">
      <ol aria-label="Conversation" className="mx-auto flex max-w-2xl flex-col gap-3 px-4 py-6">
        {transcript.map((entry, index) => (
          <li
            key={index}
            className={cx(
              'max-w-[85%] rounded-2xl px-4 py-2.5 text-sm whitespace-pre-wrap',
              entry.role === 'agent' ? 'self-start bg-muted text-foreground' : 'self-end bg-primary text-primary-foreground',
            )}
          >
            {entry.text}
          </li>
        ))}
        {busy && (
          <li className="flex items-center self-start text-sm text-muted-foreground">
            <Spinner /> Working…
          </li>
        )}
        {registration && (
          <li>
            <RegistrationCompleteCard registration={registration} />
          </li>
        )}
      </ol>
      <div ref={endRef} />
    </div>
  )
}
