import { useEffect, useState } from 'react'
import { apiGet } from '../core/api'
import { getOrganisationId } from '../core/identity'
import type { UsageSummary } from './usage-rules'

/** The usage display refreshes every 20 seconds while it is shown. */
export const USAGE_POLL_INTERVAL_MS = 20_000

/**
 * The organisation's latest usage answer, fetched at once and then every 20 seconds while mounted.
 * Without an organisation nothing is asked; a failed call keeps the last answer.
 */
export function useUsageSummary(): UsageSummary | null {
  const [summary, setSummary] = useState<UsageSummary | null>(null)

  useEffect(() => {
    let mounted = true
    const refresh = async () => {
      const organisationId = await getOrganisationId()
      if (!organisationId) return
      try {
        const answer = await apiGet<UsageSummary>(`/ai/usage?organisationId=${encodeURIComponent(organisationId)}`)
        if (mounted && typeof answer === 'object' && answer !== null) setSummary(answer)
      } catch {
        // The last answer stays on screen.
      }
    }
    void refresh()
    const timer = window.setInterval(() => void refresh(), USAGE_POLL_INTERVAL_MS)
    return () => {
      mounted = false
      window.clearInterval(timer)
    }
  }, [])

  return summary
}
