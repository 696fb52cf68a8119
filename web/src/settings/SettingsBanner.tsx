import { CircleAlert, CircleCheck } from 'lucide-react'
import type { Banner } from './settings-rules'

export function SettingsBanner({ banner }: { banner: Banner | null }) {
  if (!banner) return null
  const good = banner.kind === 'ok'
  const Icon = good ? CircleCheck : CircleAlert
  return (
    <div
      role={good ? 'status' : 'alert'}
      className={`flex items-start gap-2 rounded-lg border p-3 text-sm ${good ? 'border-green-200 bg-green-50 text-green-800' : 'border-red-200 bg-red-50 text-red-800'}`}
    >
      <Icon aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <span>{banner.text}</span>
    </div>
  )
}
