import { useState } from 'react'
import { ensureDesktopNotificationPermission } from '../insights/desktop-notifications'
import {
  listTelegramChats,
  relinkTelegramBot,
  sendDigestNow,
  sendTestNotification,
  type NotificationChannel,
  type TelegramChat,
  type TelegramChatsReply,
} from '../insights/notification-channels'
import type { NotificationPreferences } from '../insights/notification-preferences'
import { saveNotificationPreferences } from '../insights/preferences-store'
import { chatLookupOutcome, digestBanner, errorText, failure, foundChatsOutcome, ok, testBanner, type Banner } from './settings-rules'

interface Owner {
  userId: string
  organisationId?: string
}

/** The notification form and its actions: saves, tests, the Telegram chat lookup and takeover, the digest. */
export function useNotificationSettings(owner: Owner, initial: NotificationPreferences, onBanner: (banner: Banner | null) => void) {
  const [form, setForm] = useState(initial)
  const [saving, setSaving] = useState(false)
  const [testing, setTesting] = useState<NotificationChannel | null>(null)
  const [finding, setFinding] = useState(false)
  const [relinking, setRelinking] = useState(false)
  const [conflict, setConflict] = useState(false)
  const [sendingDigest, setSendingDigest] = useState(false)
  const [chats, setChats] = useState<TelegramChat[]>([])

  const store = (preferences: NotificationPreferences) => saveNotificationPreferences(preferences, owner.userId, owner.organisationId)

  const save = async (preferences: NotificationPreferences) => {
    setForm(preferences)
    if (!owner.userId) return
    setSaving(true)
    onBanner(null)
    try {
      await store(preferences)
      if (preferences.proactive && preferences.native) await ensureDesktopNotificationPermission()
      onBanner(ok('Notification preferences saved.'))
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not save preferences')))
    } finally {
      setSaving(false)
    }
  }

  const test = async (channel: NotificationChannel) => {
    if (!owner.userId) return
    setTesting(channel)
    onBanner(null)
    try {
      await store(form)
      onBanner(testBanner(channel, await sendTestNotification(channel, form)))
    } catch (error) {
      onBanner(failure(errorText(error, `Could not send the test ${channel} notification.`)))
    } finally {
      setTesting(null)
    }
  }

  const linkChat = (chatId: string) => setForm((current) => ({ ...current, telegram: { enabled: true, chatId } }))

  const applyChats = (reply: TelegramChatsReply) => {
    setChats(reply.chats)
    const outcome = foundChatsOutcome(reply)
    if (outcome.linkChatId !== undefined) linkChat(outcome.linkChatId)
    onBanner(outcome.banner)
  }

  const findChat = async () => {
    setFinding(true)
    setConflict(false)
    onBanner(null)
    try {
      const reply = await listTelegramChats()
      const outcome = chatLookupOutcome(reply)
      if (!reply.ok) {
        setConflict(outcome.conflict)
        onBanner(outcome.banner)
      } else applyChats(reply)
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not read Telegram chats.')))
    } finally {
      setFinding(false)
    }
  }

  const takeOverBot = async () => {
    setRelinking(true)
    onBanner(null)
    try {
      const reply = await relinkTelegramBot()
      if (!reply.ok) {
        onBanner(failure(reply.error || 'Could not switch the Telegram bot to Halvex.'))
        return
      }
      setConflict(false)
      applyChats(reply)
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not switch the Telegram bot to Halvex.')))
    } finally {
      setRelinking(false)
    }
  }

  const sendDigest = async () => {
    if (!owner.userId) return
    setSendingDigest(true)
    onBanner(null)
    try {
      await store(form)
      onBanner(digestBanner(await sendDigestNow()))
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not send the digest.')))
    } finally {
      setSendingDigest(false)
    }
  }

  return { form, setForm, saving, testing, finding, relinking, conflict, sendingDigest, chats, save, test, linkChat, findChat, takeOverBot, sendDigest }
}

export type NotificationSettings = ReturnType<typeof useNotificationSettings>
