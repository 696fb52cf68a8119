import { apiGet, apiPost } from '../core/api'
import { normalizeNotificationPreferences, type NotificationPreferences } from './notification-preferences'
import { asRecord } from '../core/json-record'

/** Which delivery channels the server has configured, with the user's stored preferences. */
export interface NotificationChannelStatus {
  preferences: NotificationPreferences
  /** The server can send e-mail. */
  email: boolean
  /** The server has a Telegram bot. */
  telegram: boolean
  /** User name of the server's notification bot, "" when unknown. */
  telegramBot: string
  /** The user's own code for the bot's start link; the bot links the chat that sends it. "" when none. */
  telegramLinkCode: string
}

/** A Telegram chat the notification bot can post to. */
export interface TelegramChat {
  id: string | number
  title: string
  /** Without the leading at sign. */
  username?: string
}

export type NotificationChannel = 'email' | 'telegram'

export interface ChannelReply {
  ok: boolean
  error?: string
}

export interface TelegramChatsReply extends ChannelReply {
  chats: TelegramChat[]
}

export interface DigestReply {
  /** Number of channels the digest reached. */
  sent: number
  errors: string[]
}

function optionalText(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined
}

export function parseChannelStatus(response: unknown): NotificationChannelStatus {
  const body = asRecord(response)
  const channels = asRecord(body.channels)
  return {
    preferences: normalizeNotificationPreferences(body.preferences),
    email: channels.email === true,
    telegram: channels.telegram === true,
    telegramBot: typeof channels.telegramBot === 'string' ? channels.telegramBot : '',
    telegramLinkCode: typeof channels.telegramLinkCode === 'string' ? channels.telegramLinkCode : '',
  }
}

export function parseChannelReply(response: unknown): ChannelReply {
  const body = asRecord(response)
  return { ok: body.ok === true, error: optionalText(body.error) }
}

function parseTelegramChat(entry: unknown): TelegramChat | null {
  const chat = asRecord(entry)
  if (typeof chat.id !== 'string' && typeof chat.id !== 'number') return null
  return {
    id: chat.id,
    title: typeof chat.title === 'string' ? chat.title : String(chat.id),
    username: optionalText(chat.username),
  }
}

export function parseTelegramChatsReply(response: unknown): TelegramChatsReply {
  const chats = asRecord(response).chats
  return {
    ...parseChannelReply(response),
    chats: Array.isArray(chats) ? chats.map(parseTelegramChat).filter((chat) => chat !== null) : [],
  }
}

export function parseDigestReply(response: unknown): DigestReply {
  const body = asRecord(response)
  return {
    sent: typeof body.sent === 'number' ? body.sent : 0,
    errors: Array.isArray(body.errors) ? body.errors.map(String) : [],
  }
}

export async function getNotificationStatus(): Promise<NotificationChannelStatus> {
  return parseChannelStatus(await apiGet('/notifications'))
}

/** Asks the server to send a test message on one channel with the preferences as they stand in the form. */
export async function sendTestNotification(
  channel: NotificationChannel,
  preferences: NotificationPreferences,
): Promise<ChannelReply> {
  return parseChannelReply(await apiPost('/notifications/test', { channel, overrides: preferences }))
}

export async function listTelegramChats(): Promise<TelegramChatsReply> {
  return parseTelegramChatsReply(await apiGet('/notifications/telegram/chats'))
}

/** Takes the bot over for the service's notifications (the server drops another integration's webhook). */
export async function relinkTelegramBot(): Promise<TelegramChatsReply> {
  return parseTelegramChatsReply(await apiPost('/notifications/telegram/relink', {}))
}

/** Sends today's unsent insights over the configured channels now. */
export async function sendDigestNow(): Promise<DigestReply> {
  return parseDigestReply(await apiPost('/notifications/digest', {}))
}
