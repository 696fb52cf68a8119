import type { FeedCounts } from './feed-rules'

export function FeedCountTiles({ counts }: { counts: FeedCounts }) {
  const tiles = [
    { label: 'Open', value: counts.open },
    { label: 'High severity', value: counts.high },
    { label: 'Resolved / dismissed', value: counts.closed },
    { label: 'All insights', value: counts.total },
  ]
  return (
    <dl className="grid grid-cols-2 gap-3 md:grid-cols-4">
      {tiles.map((tile) => (
        <div key={tile.label} className="rounded-lg border border-border bg-background p-4">
          <dt className="text-xs font-medium text-muted-foreground">{tile.label}</dt>
          <dd className="mt-1 text-2xl font-semibold">{tile.value}</dd>
        </div>
      ))}
    </dl>
  )
}
