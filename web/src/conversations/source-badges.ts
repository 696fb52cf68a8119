/** Badge of a conversation's source: its label and colour classes. */
export interface SourceBadge {
  label: string
  className: string
}

export const SOURCE_BADGES: Readonly<Record<string, SourceBadge>> = {
  chat: { label: 'Portal', className: 'bg-blue-50 text-blue-700 ring-blue-200' },
  'halvex-agent': { label: 'Agent', className: 'bg-emerald-50 text-emerald-700 ring-emerald-200' },
  investigation: { label: 'Investigation', className: 'bg-violet-50 text-violet-700 ring-violet-200' },
  feed: { label: 'AI Feed', className: 'bg-amber-50 text-amber-700 ring-amber-200' },
  data: { label: 'Data', className: 'bg-cyan-50 text-cyan-700 ring-cyan-200' },
  insights: { label: 'Insights', className: 'bg-pink-50 text-pink-700 ring-pink-200' },
}

/** The badge of a source; none when the source is missing or unknown. */
export function sourceBadge(source: string | undefined): SourceBadge | undefined {
  return source !== undefined && Object.hasOwn(SOURCE_BADGES, source) ? SOURCE_BADGES[source] : undefined
}
