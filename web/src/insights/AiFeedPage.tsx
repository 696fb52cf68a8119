import { useCallback, useEffect, useMemo, useState } from 'react'
import { useNavigate } from 'react-router'
import { errorMessage } from '../core/error-message'
import { getOrganisationId } from '../core/identity'
import { FeedCountTiles } from './FeedCountTiles'
import { FeedEmptyState } from './FeedEmptyState'
import { FeedErrorNotice } from './FeedErrorNotice'
import { FeedHeader } from './FeedHeader'
import { FeedTabs } from './FeedTabs'
import { InsightCard } from './InsightCard'
import { generateInsights, investigateInsight, investigationRoute, loadFeedInsights } from './feed-api'
import { countFeedInsights, filterFeedTab, sortInsightsNewestFirst, type FeedTab } from './feed-rules'
import { insightKey, type Insight } from './insight'
import { markInsightsRead } from './insight-storage'

/** Marks everything the page shows as read, which clears the layout's unread badge. */
async function markLoadedInsightsRead(insights: Insight[]): Promise<void> {
  try {
    const organisationId = await getOrganisationId()
    if (organisationId) markInsightsRead(organisationId, insights)
  } catch {
    // The badge simply stays until the next poll.
  }
}

/** The organisation's insights, newest first, with counts, filters and agent investigations. */
export function AiFeedPage() {
  const navigate = useNavigate()
  const [insights, setInsights] = useState<Insight[]>([])
  const [loading, setLoading] = useState(true)
  const [generating, setGenerating] = useState(false)
  const [error, setError] = useState('')
  const [tab, setTab] = useState<FeedTab>('open')

  // Fetches the feed, shows it and marks it read; the caller has already set the loading state.
  const requestFeed = useCallback(
    () =>
      loadFeedInsights()
        .then(async (loaded) => {
          const sorted = sortInsightsNewestFirst(loaded)
          setInsights(sorted)
          await markLoadedInsightsRead(sorted)
        })
        .catch((loadError: unknown) => setError(errorMessage(loadError, 'Could not load the AI Feed')))
        .finally(() => setLoading(false)),
    [],
  )

  useEffect(() => {
    void requestFeed()
  }, [requestFeed])

  const load = () => {
    setLoading(true)
    setError('')
    return requestFeed()
  }

  const generate = async () => {
    setGenerating(true)
    setError('')
    try {
      await generateInsights()
      await load()
    } catch (generateError) {
      setError(errorMessage(generateError, 'Could not generate new insights'))
    } finally {
      setGenerating(false)
    }
  }

  const investigate = async (insight: Insight) => {
    setError('')
    try {
      const investigation = insight.$id ? await investigateInsight(insight.$id) : null
      if (!investigation) throw new Error('')
      navigate(investigationRoute(investigation))
    } catch (investigateError) {
      setError(errorMessage(investigateError, 'Could not start the investigation'))
    }
  }

  const counts = useMemo(() => countFeedInsights(insights), [insights])
  const shown = useMemo(() => filterFeedTab(insights, tab), [insights, tab])

  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-6 p-6">
      <FeedHeader loading={loading} generating={generating} onGenerate={generate} onRefresh={() => void load()} />
      {error ? <FeedErrorNotice message={error} /> : <FeedCountTiles counts={counts} />}
      <FeedTabs selected={tab} counts={counts} onSelect={setTab} />
      {loading && insights.length === 0 && <p className="text-sm text-muted-foreground">Loading insights...</p>}
      {!loading && !error && shown.length === 0 && <FeedEmptyState tab={tab} />}
      <div className="flex flex-col gap-3">
        {shown.map((insight, index) => (
          <InsightCard key={insight.$id || `${insightKey(insight)}#${index}`} insight={insight} onInvestigate={investigate} />
        ))}
      </div>
    </div>
  )
}
