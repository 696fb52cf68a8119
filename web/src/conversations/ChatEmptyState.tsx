import { Sparkles } from 'lucide-react'

interface ChatEmptyStateProps {
  companyName?: string
  suggestions: readonly string[]
  onSuggestion: (text: string) => void
}

export function ChatEmptyState({ companyName, suggestions, onSuggestion }: ChatEmptyStateProps) {
  return (
    <div className="mx-auto flex max-w-2xl flex-col items-center px-4 py-12 text-center">
      <Sparkles aria-hidden="true" className="mb-4 size-8 text-primary" />
      <h2 className="text-xl font-semibold">
        {companyName ? `What should we look at for ${companyName} today?` : 'How can I help you today?'}
      </h2>
      <p className="mt-2 text-sm text-muted-foreground">
        Ask me to analyse data, create reports, or take actions. Drag &amp; drop a file anywhere on this page to attach it.
      </p>
      <div className="mt-6 grid w-full gap-2 sm:grid-cols-2">
        {suggestions.map((suggestion) => (
          <button
            key={suggestion}
            type="button"
            onClick={() => onSuggestion(suggestion)}
            className="rounded-lg border border-border bg-background px-4 py-3 text-left text-sm transition-colors hover:bg-accent focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
          >
            {suggestion}
          </button>
        ))}
      </div>
    </div>
  )
}
