import { apiGet, apiPost } from '../core/api'
import { parseInsightList, type Insight } from './insight'

export interface Investigation {
  conversationId: string
  /** The question the chat sends for the user; "" when the server gave none. */
  prompt: string
}

/** Every insight of the organisation, in the server's order. */
export async function loadFeedInsights(): Promise<Insight[]> {
  return parseInsightList(await apiGet('/ai/insights'))
}

/** Asks the server to generate insights now. */
export async function generateInsights(): Promise<void> {
  await apiPost('/ai/insights/generate', {})
}

/** Starts an agent conversation about the insight; null when the server named no conversation. */
export async function investigateInsight(insightId: string): Promise<Investigation | null> {
  const reply = await apiPost<{ conversationId?: unknown; prompt?: unknown } | null>(
    `/ai/insights/${encodeURIComponent(insightId)}/investigate`,
    {},
  )
  const conversationId = reply?.conversationId
  if (typeof conversationId !== 'string' && typeof conversationId !== 'number') return null
  if (conversationId === '') return null
  return { conversationId: String(conversationId), prompt: typeof reply?.prompt === 'string' ? reply.prompt : '' }
}

/** Chat route that opens the conversation and sends the investigation's question. */
export function investigationRoute({ conversationId, prompt }: Investigation): string {
  return `/c/${encodeURIComponent(conversationId)}?q=${encodeURIComponent(prompt)}&from=feed`
}
