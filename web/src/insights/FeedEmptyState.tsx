import { Inbox } from 'lucide-react'
import { portalUrl } from '../shell/portal'
import type { FeedTab } from './feed-rules'

export function FeedEmptyState({ tab }: { tab: FeedTab }) {
  const closed = tab === 'closed'
  return (
    <div className="flex flex-col items-center rounded-lg border border-dashed border-border px-6 py-12 text-center">
      <Inbox className="size-8 text-muted-foreground" aria-hidden />
      <h2 className="mt-3 text-base font-semibold">{closed ? 'No closed insights yet' : 'No insights yet'}</h2>
      <p className="mt-1 max-w-md text-sm text-muted-foreground">
        {closed
          ? 'Insights you resolve or dismiss will appear here.'
          : 'The AI Feed is built from your connected data sources. Click Generate to create insights now, or wait for the daily server-side refresh.'}
      </p>
      {!closed && (
        <a
          className="mt-4 text-sm font-medium text-primary hover:underline"
          href={portalUrl('/ai-feed')}
          target="_blank"
          rel="noreferrer"
        >
          Open the portal AI Feed
        </a>
      )}
    </div>
  )
}
