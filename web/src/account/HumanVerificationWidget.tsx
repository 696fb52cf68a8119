import { useEffect, useEffectEvent, useRef, useState } from 'react'
import { RECAPTCHA_SITE_KEY } from '../core/settings'
import { DESKTOP_VERIFICATION_TOKEN, humanVerificationRequired } from './human-verification'
import { loadRecaptcha } from './recaptcha'

interface HumanVerificationWidgetProps {
  /** Receives the verification token, or null when there is none (expired, failed). */
  onChange: (token: string | null) => void
  /** Styles the container, or the failure text in place of the default small red text. */
  className?: string
}

/**
 * The human-verification checkbox of web deployments. Inside the desktop host it renders nothing
 * and reports the fixed token "desktop" at once. Give it a new `key` to get a fresh check.
 */
export function HumanVerificationWidget({ onChange, className }: HumanVerificationWidgetProps) {
  const containerRef = useRef<HTMLDivElement>(null)
  const [failed, setFailed] = useState(false)
  const report = useEffectEvent((token: string | null) => onChange(token))

  useEffect(() => {
    if (!humanVerificationRequired) {
      report(DESKTOP_VERIFICATION_TOKEN)
      return
    }
    let unmounted = false
    let rendered: { recaptcha: Awaited<ReturnType<typeof loadRecaptcha>>; widgetId: number } | undefined
    loadRecaptcha().then(
      (recaptcha) => {
        const container = containerRef.current
        if (unmounted || !container?.isConnected) return
        const widgetId = recaptcha.render(container, {
          sitekey: RECAPTCHA_SITE_KEY,
          theme: document.documentElement.classList.contains('dark') ? 'dark' : 'light',
          callback: (token) => report(token),
          'expired-callback': () => report(null),
          'error-callback': () => {
            report(null)
            setFailed(true)
          },
        })
        rendered = { recaptcha, widgetId }
      },
      () => {
        if (!unmounted) setFailed(true)
      },
    )
    return () => {
      unmounted = true
      try {
        rendered?.recaptcha.reset(rendered.widgetId)
      } catch {
        // The checkbox is going away anyway.
      }
    }
  }, [])

  if (!humanVerificationRequired) return null
  if (failed) {
    return (
      <p role="alert" className={className ?? 'text-sm text-destructive'}>
        Human verification could not load. Check your connection and refresh the page.
      </p>
    )
  }
  return <div ref={containerRef} className={className} />
}
