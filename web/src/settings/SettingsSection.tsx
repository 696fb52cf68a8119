import type { ReactNode } from 'react'
import { Card } from '../ui/Card'

/** One titled section of the settings page. */
export function SettingsSection({ title, aside, children }: { title: ReactNode; aside?: ReactNode; children: ReactNode }) {
  return (
    <Card className="space-y-4 p-5">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <h2 className="flex items-center gap-2 text-base font-semibold">{title}</h2>
        {aside}
      </div>
      {children}
    </Card>
  )
}
