import type { LucideIcon } from 'lucide-react'
import type { ReactNode } from 'react'

/** A data page's title with its icon and line of explanation, and its buttons on the right. */
export function PageHeading({ icon: Icon, title, text, children }: { icon: LucideIcon; title: string; text: string; children: ReactNode }) {
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div>
        <h1 className="flex items-center gap-2 text-2xl font-semibold tracking-tight">
          <Icon className="size-6" aria-hidden />
          {title}
        </h1>
        <p className="mt-1 text-sm text-muted-foreground">{text}</p>
      </div>
      <div className="flex flex-wrap gap-2">{children}</div>
    </header>
  )
}
