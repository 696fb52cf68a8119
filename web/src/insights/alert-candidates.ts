import { insightKey, isOpenInsight, meetsMinSeverity, type Insight } from './insight'
import type { InsightTimeMap } from './insight-storage'

export interface AlertSelection {
  /** Insights new to this machine that deserve an alert, in list order. */
  candidates: Insight[]
  /** The seen map with every listed insight recorded. */
  seen: InsightTimeMap
}

/**
 * Picks the insights of one poll to alert about and records all of them as seen. An insight alerts
 * only the first time this machine sees it, and only when it is open, at or above the minimum
 * severity and the run is not a baseline run; whatever is seen without alerting never alerts later.
 */
export function selectAlertCandidates(
  insights: readonly Insight[],
  seen: Readonly<InsightTimeMap>,
  baseline: boolean,
  minSeverity: string,
  now: Date = new Date(),
): AlertSelection {
  const working: InsightTimeMap = { ...seen }
  const candidates: Insight[] = []
  for (const insight of insights) {
    const key = insightKey(insight)
    if (
      !Object.hasOwn(working, key) &&
      !baseline &&
      isOpenInsight(insight) &&
      meetsMinSeverity(insight.severity, minSeverity)
    ) {
      candidates.push(insight)
    }
    working[key] = insight.last_detected_at || insight.$createdAt || now.toISOString()
  }
  return { candidates, seen: working }
}
