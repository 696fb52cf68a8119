import { insightKey, isOpenInsight, type Insight } from './insight'
import { isRecord } from '../core/json-record'

/** Insight key → ISO date-time. */
export type InsightTimeMap = Record<string, string>

/** Window event fired after insights were marked read; the unread badge drops to 0 at once. */
export const INSIGHTS_READ_EVENT = 'halvex:insights-read'

const READ_MAP_PREFIX = 'halvex_insight_read:'
const SEEN_MAP_PREFIX = 'halvex_insight_seen:'

/** The parsed map stored under `key`; anything missing, unreadable or not an object gives an empty map. */
function loadMap(key: string): InsightTimeMap {
  try {
    const text = localStorage.getItem(key)
    if (text === null) return {}
    const parsed: unknown = JSON.parse(text)
    return isRecord(parsed) ? (parsed as InsightTimeMap) : {}
  } catch {
    return {}
  }
}

function saveMap(key: string, map: InsightTimeMap): void {
  try {
    localStorage.setItem(key, JSON.stringify(map))
  } catch {
    // Storage full or unavailable: the bookkeeping of this run is lost, nothing else.
  }
}

export function loadReadMap(organisationId: string): InsightTimeMap {
  return loadMap(READ_MAP_PREFIX + organisationId)
}

export function loadSeenMap(organisationId: string): InsightTimeMap {
  return loadMap(SEEN_MAP_PREFIX + organisationId)
}

/** Whether this organisation has been polled on this machine before. */
export function hasSeenMap(organisationId: string): boolean {
  try {
    return localStorage.getItem(SEEN_MAP_PREFIX + organisationId) !== null
  } catch {
    return false
  }
}

export function saveSeenMap(organisationId: string, map: InsightTimeMap): void {
  saveMap(SEEN_MAP_PREFIX + organisationId, map)
}

/** Open insights of the list that the organisation has not marked read. */
export function countUnreadInsights(organisationId: string, insights: readonly Insight[]): number {
  const readMap = loadReadMap(organisationId)
  return insights.filter((insight) => isOpenInsight(insight) && !readMap[insightKey(insight)]).length
}

/**
 * Records every given insight as read at its latest detection time (or now, when it has none) and
 * tells the unread badge. Storage and dispatch failures are ignored.
 */
export function markInsightsRead(organisationId: string, insights: readonly Insight[]): void {
  const readMap = loadReadMap(organisationId)
  const now = new Date().toISOString()
  for (const insight of insights) {
    readMap[insightKey(insight)] = insight.last_detected_at || now
  }
  saveMap(READ_MAP_PREFIX + organisationId, readMap)
  try {
    window.dispatchEvent(new CustomEvent(INSIGHTS_READ_EVENT))
  } catch {
    // No window to tell: the next poll recomputes the count anyway.
  }
}
