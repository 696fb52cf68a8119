import type { FeedCounts, FeedTab } from './feed-rules'

interface FeedTabsProps {
  selected: FeedTab
  counts: FeedCounts
  onSelect: (tab: FeedTab) => void
}

export function FeedTabs({ selected, counts, onSelect }: FeedTabsProps) {
  const tabs: { tab: FeedTab; label: string }[] = [
    { tab: 'open', label: `Open (${counts.open})` },
    { tab: 'all', label: `All (${counts.total})` },
    { tab: 'closed', label: `Closed (${counts.closed})` },
  ]
  return (
    <div role="tablist" aria-label="Insight filter" className="inline-flex rounded-lg bg-muted p-1">
      {tabs.map(({ tab, label }) => (
        <button
          key={tab}
          type="button"
          role="tab"
          aria-selected={tab === selected}
          className={
            'rounded-md px-3 py-1.5 text-sm font-medium focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring ' +
            (tab === selected ? 'bg-background text-foreground shadow-sm' : 'text-muted-foreground hover:text-foreground')
          }
          onClick={() => onSelect(tab)}
        >
          {label}
        </button>
      ))}
    </div>
  )
}
