import { ApiError } from '../core/api'
import type { ChannelReply, DigestReply, NotificationChannel, TelegramChatsReply } from '../insights/notification-channels'
import type { UsageSummary } from '../shell/usage-rules'

/** The page's one message: a success or a failure. */
export interface Banner {
  kind: 'ok' | 'error'
  text: string
}

export const ok = (text: string): Banner => ({ kind: 'ok', text })
export const failure = (text: string): Banner => ({ kind: 'error', text })

/** The error's own message, else the action's fixed text. */
export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

export const MAX_BUSINESS_CONTEXT = 4000
export const DEFAULT_MAX_ITERATIONS = 6

/** The name to store: the entered one trimmed, else the e-mail's part before the first at sign. */
export function profileNameToSave(entered: string, email: string): string {
  return entered.trim() || email.split('@')[0]
}

/** A refused rename speaks of permission in the server's own words; users get the fixed admin hint. */
export function workspaceSaveError(error: unknown): string {
  const message = errorText(error, '')
  if (message.includes('permission')) return 'You do not have permission to rename this workspace. Ask a workspace admin.'
  return message || 'Could not update the workspace'
}

/** The steps field as typed: the number, or 1 when empty, zero or not a number. */
export function stepsFromInput(text: string): number {
  const value = Number(text)
  return Number.isFinite(value) && value !== 0 ? value : 1
}

/** The steps to store: 6 for 0 or no number, rounded half up, within 1 to 12. */
export function stepsToSave(value: unknown): number {
  const number = typeof value === 'number' && Number.isFinite(value) && value !== 0 ? value : DEFAULT_MAX_ITERATIONS
  return Math.min(12, Math.max(1, Math.floor(number + 0.5)))
}

function finite(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0
}

export function planLabel(summary: UsageSummary | null): string {
  return summary?.accountType || 'free'
}

export function usageText(summary: UsageSummary | null): string {
  if (!summary) return 'View your plan, AI usage and invoices in the portal.'
  return `${finite(summary.tokensUsed).toLocaleString()} of ${finite(summary.tokenLimit).toLocaleString()} AI credits used this month (${finite(summary.percentage)}%)`
}

export type UsageTone = 'red' | 'amber' | 'primary'

export function usageTone(summary: UsageSummary): UsageTone {
  const percent = finite(summary.percentage)
  if (summary.throttled === true || percent >= 90) return 'red'
  return percent >= 70 ? 'amber' : 'primary'
}

export function usageWidth(summary: UsageSummary): number {
  return Math.min(100, Math.max(0, finite(summary.percentage)))
}

/** The key's last four characters behind four bullets; never the whole key. */
export function maskedKey(apiKey: string | undefined): string {
  return apiKey ? `••••${apiKey.slice(-4)}` : '—'
}

/** What a test reply means for the banner. */
export function testBanner(channel: NotificationChannel, reply: ChannelReply): Banner {
  return reply.ok ? ok(`Test ${channel} notification sent.`) : failure(reply.error || `Could not send the test ${channel} notification.`)
}

/**
 * Telegram's public page of the bot ("HalvexBiBot" while the server names none), carrying the user's
 * link code as the start parameter when there is one: pressing Start then sends "/start <code>",
 * which links that chat to this user.
 */
export function telegramBotLink(botName: string, linkCode: string): string {
  const page = `https://t.me/${botName.replace(/^@/, '') || 'HalvexBiBot'}`
  return linkCode ? `${page}?start=${encodeURIComponent(linkCode)}` : page
}

/** What a chat lookup found: the conflict flag, the banner and, for exactly one chat, the chat id to link. */
export interface ChatLookupOutcome {
  conflict: boolean
  banner: Banner
  linkChatId?: string
}

export function chatLookupOutcome(reply: TelegramChatsReply): ChatLookupOutcome {
  if (!reply.ok) {
    const conflict = /webhook/i.test(reply.error ?? '')
    return {
      conflict,
      banner: failure(
        conflict
          ? 'This bot is currently connected to another integration. Use it for Halvex notifications to continue.'
          : reply.error || 'Could not read Telegram chats.',
      ),
    }
  }
  return { conflict: false, ...foundChatsOutcome(reply) }
}

export function foundChatsOutcome(reply: TelegramChatsReply): { banner: Banner; linkChatId?: string } {
  const [first] = reply.chats
  if (reply.chats.length === 1) return { banner: ok(`Linked ${first.title}. Click Save notification settings to keep it.`), linkChatId: String(first.id) }
  if (reply.chats.length > 1) return { banner: ok('Found several chats. Choose the one you want in the list below.') }
  return { banner: failure('No chat found. Open the bot in Telegram, press Start, then try again.') }
}

export function digestBanner(reply: DigestReply): Banner {
  if (reply.errors.length > 0) return failure(reply.errors.join('; '))
  if (!reply.sent) return ok('No unsent insights from today. New insights will be delivered automatically.')
  return ok(`Digest sent to ${reply.sent} channel(s).`)
}

/** The result of "Test API connection" after a failure. */
export function connectionFailureText(error: unknown): string {
  if (error instanceof ApiError && error.status === 0)
    return 'Network/CORS failure. The request never reached the API: in a packaged build, add the desktop origin to the API CORS allowlist or send requests through the desktop host (hostFetch).'
  if (error instanceof ApiError) return `${error.status}: ${error.message}`
  return errorText(error, 'Unknown error')
}

/** An audit action code as words: dots and underscores become spaces. */
export function auditActionText(action: unknown): string {
  return typeof action === 'string' && action ? action.replace(/[._]/g, ' ') : 'agent action'
}

export function auditFailed(status: string): boolean {
  return status === 'failed' || status === 'error'
}
