import { Bell } from 'lucide-react'
import type { NotificationChannelStatus } from '../insights/notification-channels'
import type { MinSeverity, NotificationPreferences } from '../insights/notification-preferences'
import { Button } from '../ui/Button'
import { Spinner } from '../ui/Spinner'
import { Switch } from '../ui/Switch'
import { SettingsSection } from './SettingsSection'
import { TelegramBlock } from './TelegramBlock'
import type { Banner } from './settings-rules'
import { HINT, INPUT, LABEL } from './settings-styles'
import { useNotificationSettings } from './use-notification-settings'

interface NotificationsSectionProps {
  userId: string
  organisationId?: string
  email: string
  preferences: NotificationPreferences
  channels: NotificationChannelStatus | null
  onBanner: (banner: Banner | null) => void
}

function ChannelState({ label, ready, readyText }: { label: string; ready: boolean; readyText: string }) {
  return (
    <p>
      {label}: <span className={ready ? 'text-green-700' : 'text-muted-foreground'}>{ready ? readyText : 'server not configured'}</span>
    </p>
  )
}

function SwitchRow({ label, hint, checked, disabled, onChange }: { label: string; hint: string; checked: boolean; disabled: boolean; onChange: (on: boolean) => void }) {
  return (
    <div className="flex items-start justify-between gap-3">
      <div>
        <p className="text-sm font-medium">{label}</p>
        <p className={HINT}>{hint}</p>
      </div>
      <Switch label={label} checked={checked} disabled={disabled} onChange={onChange} />
    </div>
  )
}

export function NotificationsSection({ userId, organisationId, email, preferences, channels, onBanner }: NotificationsSectionProps) {
  const settings = useNotificationSettings({ userId, organisationId }, preferences, onBanner)
  const { form, saving, testing, sendingDigest } = settings
  const change = (patch: Partial<NotificationPreferences>) => void settings.save({ ...form, ...patch })
  const status = channels && (
    <div className="text-right text-xs">
      <ChannelState label="Email" ready={channels.email} readyText="ready" />
      <ChannelState label="Telegram" ready={channels.telegram} readyText={channels.telegramBot || 'ready'} />
    </div>
  )
  return (
    <SettingsSection
      title={
        <>
          <Bell aria-hidden="true" className="size-4" />
          Notifications
        </>
      }
      aside={status}
    >
      <p className="text-sm text-muted-foreground">Halvex checks for new insights and pushes them to the channels you choose.</p>
      <SwitchRow label="Proactive insights and alerts" hint="The agent polls for new insights in the background." checked={form.proactive} disabled={saving} onChange={(proactive) => change({ proactive })} />
      <SwitchRow
        label="Desktop notifications"
        hint="Show a native notification when the agent finds something important."
        checked={form.native}
        disabled={saving || !form.proactive}
        onChange={(native) => change({ native })}
      />
      <label className={LABEL}>
        Minimum severity
        <select
          className={`${INPUT} mt-1.5`}
          value={form.minSeverity}
          disabled={saving || !form.proactive}
          onChange={(event) => change({ minSeverity: event.target.value as MinSeverity })}
        >
          <option value="low">Low and above — everything</option>
          <option value="medium">Medium and above — recommended</option>
          <option value="high">High only — critical issues</option>
        </select>
      </label>
      <div className="space-y-3 rounded-lg border border-border p-4">
        <div className="flex items-center justify-between">
          <h3 className="text-sm font-semibold">Email</h3>
          <span className="flex items-center gap-2 text-sm">
            Enabled
            <Switch label="Email enabled" checked={form.email.enabled} disabled={saving || !form.proactive} onChange={(enabled) => change({ email: { ...form.email, enabled } })} />
          </span>
        </div>
        <input
          aria-label="Email address"
          type="email"
          className={INPUT}
          placeholder={email || 'you@example.com'}
          disabled={!form.email.enabled}
          value={form.email.address}
          onChange={(event) => settings.setForm({ ...form, email: { ...form.email, address: event.target.value } })}
        />
        <Button size="sm" variant="outline" disabled={!form.email.enabled || testing !== null || !channels?.email} onClick={() => void settings.test('email')}>
          {testing === 'email' && <Spinner />}
          Send test email
        </Button>
        {!channels?.email && <p className={HINT}>SMTP is not configured on the API server.</p>}
      </div>
      <TelegramBlock
        settings={settings}
        available={channels?.telegram === true}
        botName={channels?.telegramBot ?? ''}
        linkCode={channels?.telegramLinkCode ?? ''}
      />
      <div className="flex flex-wrap gap-2">
        <Button size="sm" disabled={saving || !userId} onClick={() => void settings.save(form)}>
          {saving && <Spinner />}
          Save notification settings
        </Button>
        <Button size="sm" variant="outline" title="Send today's unsent insights now" disabled={sendingDigest || !userId || !form.proactive} onClick={() => void settings.sendDigest()}>
          {sendingDigest && <Spinner />}
          Send digest now
        </Button>
      </div>
    </SettingsSection>
  )
}
