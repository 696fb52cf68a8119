import { ExternalLink, RefreshCw, Sparkles } from 'lucide-react'
import { portalUrl } from '../shell/portal'
import { Button } from '../ui/Button'
import { buttonClasses } from '../ui/button-classes'

interface FeedHeaderProps {
  loading: boolean
  generating: boolean
  onGenerate: () => void
  onRefresh: () => void
}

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
        <Button size="sm" title="Run a server-side feed generation now" disabled={generating || loading} onClick={onGenerate}>
          <Sparkles className="size-4" aria-hidden />
          {generating ? 'Generating...' : 'Generate'}
        </Button>
        <Button variant="outline" size="sm" disabled={loading} onClick={onRefresh}>
          <RefreshCw className={`size-4 ${loading ? 'animate-spin' : ''}`} aria-hidden />
          Refresh
        </Button>
        <a className={buttonClasses('outline', 'sm')} href={portalUrl('/ai-feed')} target="_blank" rel="noreferrer">
          <ExternalLink className="size-4" aria-hidden />
          Portal feed
        </a>
      </div>
    </header>
  )
}
