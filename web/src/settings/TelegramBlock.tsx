import { Button } from '../ui/Button'
import { Spinner } from '../ui/Spinner'
import { Switch } from '../ui/Switch'
import { telegramBotLink } from './settings-rules'
import type { NotificationSettings } from './use-notification-settings'
import { HINT, INPUT } from './settings-styles'

interface TelegramBlockProps {
  settings: NotificationSettings
  /** The server has a bot. */
  available: boolean
  botName: string
  /** The user's code for the bot's start link, "" when unknown. */
  linkCode: string
}

export function TelegramBlock({ settings, available, botName, linkCode }: TelegramBlockProps) {
  const { form, saving, testing, finding, relinking, conflict, chats } = settings
  const linkText = botName || '@HalvexBiBot'
  const botPage = telegramBotLink(botName, linkCode)
  return (
    <div className="space-y-3 rounded-lg border border-border p-4">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">Telegram</h3>
        <span className="flex items-center gap-2 text-sm">
          Enabled
          <Switch
            label="Telegram enabled"
            checked={form.telegram.enabled}
            disabled={saving || !form.proactive}
            onChange={(enabled) => void settings.save({ ...form, telegram: { ...form.telegram, enabled } })}
          />
        </span>
      </div>
      <p className={HINT}>
        1. Open{' '}
        <a href={botPage} target="_blank" rel="noreferrer" className="text-primary hover:underline">
          {linkText}
        </a>{' '}
        in Telegram and press <strong>Start</strong>. 2. Click <strong>Find my chat</strong>.
      </p>
      <div className="flex gap-2">
        <input
          aria-label="Telegram chat ID"
          placeholder="Telegram chat ID"
          className={INPUT}
          disabled={!form.telegram.enabled}
          value={form.telegram.chatId}
          onChange={(event) => settings.setForm({ ...form, telegram: { ...form.telegram, chatId: event.target.value } })}
        />
        <Button size="sm" variant="outline" disabled={finding || !available} onClick={() => void settings.findChat()}>
          {finding && <Spinner />}
          Find my chat
        </Button>
      </div>
      {conflict && (
        <div className="space-y-2 rounded-md border border-amber-200 bg-amber-50 p-3 text-sm text-amber-900">
          <p>The notification bot is currently attached to another integration. Switching it to Halvex removes that webhook so the agent can read your chat.</p>
          <Button size="sm" disabled={relinking} onClick={() => void settings.takeOverBot()}>
            {relinking && <Spinner />}
            Use this bot for Halvex notifications
          </Button>
        </div>
      )}
      {chats.length > 1 && (
        <select aria-label="Telegram chat" className={INPUT} value={form.telegram.chatId} onChange={(event) => settings.linkChat(event.target.value)}>
          <option value="">Choose a Telegram chat…</option>
          {chats.map((chat) => (
            <option key={String(chat.id)} value={String(chat.id)}>
              {chat.title}
              {chat.username ? ` (@${chat.username})` : ''}
            </option>
          ))}
        </select>
      )}
      <Button
        size="sm"
        variant="outline"
        disabled={!form.telegram.enabled || form.telegram.chatId === '' || testing !== null || !available}
        onClick={() => void settings.test('telegram')}
      >
        {testing === 'telegram' && <Spinner />}
        Send test message
      </Button>
      {!available && <p className={HINT}>The bot token is not configured on the API server.</p>}
    </div>
  )
}
