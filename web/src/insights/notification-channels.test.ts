import { describe, expect, it } from 'vitest'
import { jsonResponse } from '../test/page-fetch'
import {
  getNotificationStatus,
  listTelegramChats,
  relinkTelegramBot,
  sendDigestNow,
  sendTestNotification,
} from './notification-channels'
import { DEFAULT_NOTIFICATION_PREFERENCES } from './notification-preferences'
import { setUpSignedInServices } from './signed-in-services.test-helper'

const currentServices = setUpSignedInServices()

describe('notification channel calls', () => {
  it.each<[string, () => Promise<unknown>, unknown, string, unknown, unknown]>([
    [
      'status keeps only exact flags and normalises preferences',
      getNotificationStatus,
      { preferences: { minSeverity: 'LOW' }, channels: { email: true, telegram: 'yes', telegramBot: 'halvex_bot' } },
      'GET /notifications',
      undefined,
      { preferences: { ...DEFAULT_NOTIFICATION_PREFERENCES, minSeverity: 'low' }, email: true, telegram: false, telegramBot: 'halvex_bot', telegramLinkCode: '' },
    ],
    [
      'status carries the user link code of the bot',
      getNotificationStatus,
      { preferences: null, channels: { email: false, telegram: true, telegramBot: '@halvex_bot', telegramLinkCode: 'c0de_-42' } },
      'GET /notifications',
      undefined,
      { preferences: DEFAULT_NOTIFICATION_PREFERENCES, email: false, telegram: true, telegramBot: '@halvex_bot', telegramLinkCode: 'c0de_-42' },
    ],
    [
      'test sends the channel and the form preferences',
      () => sendTestNotification('telegram', DEFAULT_NOTIFICATION_PREFERENCES),
      { ok: false, error: 'Chat not found' },
      'POST /notifications/test',
      { channel: 'telegram', overrides: DEFAULT_NOTIFICATION_PREFERENCES },
      { ok: false, error: 'Chat not found' },
    ],
    [
      'chats keep well-formed entries',
      listTelegramChats,
      { ok: true, chats: [{ id: -100, title: 'Ops', username: 'ops' }, { title: 'no id' }] },
      'GET /notifications/telegram/chats',
      undefined,
      { ok: true, error: undefined, chats: [{ id: -100, title: 'Ops', username: 'ops' }] },
    ],
    [
      'relink posts an empty object',
      relinkTelegramBot,
      { ok: true },
      'POST /notifications/telegram/relink',
      {},
      { ok: true, error: undefined, chats: [] },
    ],
    [
      'digest reports reached channels and errors',
      sendDigestNow,
      { sent: 1, errors: ['Telegram: bot blocked'] },
      'POST /notifications/digest',
      {},
      { sent: 1, errors: ['Telegram: bot blocked'] },
    ],
  ])('%s', async (_case, call, reply, request, body, result) => {
    const services = currentServices()
    services.serve(() => jsonResponse(reply))
    await expect(call()).resolves.toEqual(result)
    const [sent] = services.restCalls()
    expect(`${sent.init?.method} ${sent.url.slice(sent.url.indexOf('/api') + 4)}`).toBe(request)
    expect(sent.init?.body === undefined ? undefined : JSON.parse(String(sent.init.body))).toEqual(body)
  })

  it('raises the server error of a failed call', async () => {
    currentServices().serve(() => jsonResponse({ error: 'Digest already sent today' }, 429))
    await expect(sendDigestNow()).rejects.toMatchObject({ message: 'Digest already sent today', status: 429 })
  })
})
