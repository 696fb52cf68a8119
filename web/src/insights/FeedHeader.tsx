import { ExternalLink, RefreshCw, Sparkles } from 'lucide-react'
import { PORTAL_URL } from '../core/settings'

interface FeedHeaderProps {
  loading: boolean
  generating: boolean
  onGenerate: () => void
  onRefresh: () => void
}

const actionClass =
  'inline-flex items-center gap-2 rounded-md border border-border px-3 py-1.5 text-sm font-medium ' +
  'hover:bg-accent focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50'

export function FeedHeader({ loading, generating, onGenerate, onRefresh }: FeedHeaderProps) {
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div>
        <h1 className="text-2xl font-semibold tracking-tight">AI Feed</h1>
        <p className="mt-1 text-sm text-muted-foreground">
          Proactive insights from your live workspace. Investigate any insight with the agent.
        </p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          className={`${actionClass} border-primary bg-primary text-primary-foreground hover:bg-primary/90`}
          title="Run a server-side feed generation now"
          disabled={generating || loading}
          onClick={onGenerate}
        >
          <Sparkles className="size-4" aria-hidden />
          {generating ? 'Generating...' : 'Generate'}
        </button>
        <button type="button" className={actionClass} disabled={loading} onClick={onRefresh}>
          <RefreshCw className={`size-4 ${loading ? 'animate-spin' : ''}`} aria-hidden />
          Refresh
        </button>
        <a className={actionClass} href={`${PORTAL_URL}/ai-feed`} target="_blank" rel="noreferrer">
          <ExternalLink className="size-4" aria-hidden />
          Portal feed
        </a>
      </div>
    </header>
  )
}
