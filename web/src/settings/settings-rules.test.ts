import { describe, expect, it } from 'vitest'
import { ApiError } from '../core/api'
import {
  auditActionText,
  chatLookupOutcome,
  connectionFailureText,
  digestBanner,
  maskedKey,
  profileNameToSave,
  stepsFromInput,
  stepsToSave,
  telegramBotLink,
  testBanner,
  usageTone,
  workspaceSaveError,
} from './settings-rules'

describe('steps', () => {
  it.each([
    ['0', 1, 1],
    ['', 1, 1],
    ['abc', 1, 1],
    ['6.6', 6.6, 7],
    ['6.5', 6.5, 7],
    ['20', 20, 12],
  ])('typed %j shows %d and saves %d', (typed, shown, saved) => {
    expect(stepsFromInput(typed)).toBe(shown)
    expect(stepsToSave(stepsFromInput(typed))).toBe(saved)
  })
  it.each([[0, 6], [Number.NaN, 6], [undefined, 6], [-3, 1]])('stores %s as %d', (value, saved) => expect(stepsToSave(value)).toBe(saved))
})

describe('profile and workspace', () => {
  it('falls back to the e-mail local part for an empty name', () => {
    expect(profileNameToSave('   ', 'ada.l@example.test')).toBe('ada.l')
    expect(profileNameToSave(' Ada ', 'ada@example.test')).toBe('Ada')
  })
  it.each([
    [new ApiError('User lacks permission to update', 401), 'You do not have permission to rename this workspace. Ask a workspace admin.'],
    [new Error('Server down'), 'Server down'],
    [new Error(''), 'Could not update the workspace'],
  ])('rename failure %#', (error, text) => expect(workspaceSaveError(error)).toBe(text))
  it('masks all but the last four characters of a key', () => {
    expect(maskedKey('sk-1234567890')).toBe('••••7890')
    expect(maskedKey(undefined)).toBe('—')
  })
  it.each([
    [{ percentage: 40, throttled: true }, 'red'],
    [{ percentage: 90 }, 'red'],
    [{ percentage: 70 }, 'amber'],
    [{ percentage: 69 }, 'primary'],
  ])('usage bar %j is %s', (summary, tone) => expect(usageTone(summary)).toBe(tone))
})

describe('notification outcomes', () => {
  it.each([
    [{ ok: false, error: 'Conflict: WEBHOOK is active', chats: [] }, true, 'This bot is currently connected to another integration. Use it for Halvex notifications to continue.', undefined],
    [{ ok: false, error: 'Unauthorized', chats: [] }, false, 'Unauthorized', undefined],
    [{ ok: false, chats: [] }, false, 'Could not read Telegram chats.', undefined],
    [{ ok: true, chats: [{ id: 42, title: 'Ada' }] }, false, 'Linked Ada. Click Save notification settings to keep it.', '42'],
    [{ ok: true, chats: [{ id: 1, title: 'a' }, { id: 2, title: 'b' }] }, false, 'Found several chats. Choose the one you want in the list below.', undefined],
    [{ ok: true, chats: [] }, false, 'No chat found. Open the bot in Telegram, press Start, then try again.', undefined],
  ])('chat lookup %#', (reply, conflict, text, linkChatId) => {
    const outcome = chatLookupOutcome(reply)
    expect(outcome.conflict).toBe(conflict)
    expect(outcome.banner.text).toBe(text)
    expect(outcome.linkChatId).toBe(linkChatId)
  })

  it.each([
    [{ sent: 2, errors: [] }, 'ok', 'Digest sent to 2 channel(s).'],
    [{ sent: 0, errors: [] }, 'ok', 'No unsent insights from today. New insights will be delivered automatically.'],
    [{ sent: 1, errors: ['SMTP down', 'Bot blocked'] }, 'error', 'SMTP down; Bot blocked'],
  ])('digest %#', (reply, kind, text) => expect(digestBanner(reply)).toEqual({ kind, text }))

  it.each([
    ['@HalvexTestBot', 'c0de_-42', 'https://t.me/HalvexTestBot?start=c0de_-42'],
    ['HalvexTestBot', '', 'https://t.me/HalvexTestBot'],
    ['', 'c0de', 'https://t.me/HalvexBiBot?start=c0de'],
    ['', '', 'https://t.me/HalvexBiBot'],
    ['@bot', 'a b&c', 'https://t.me/bot?start=a%20b%26c'],
  ])('bot link for %j with code %j', (botName, linkCode, link) => expect(telegramBotLink(botName, linkCode)).toBe(link))

  it('words test results by channel', () => {
    expect(testBanner('email', { ok: true })).toEqual({ kind: 'ok', text: 'Test email notification sent.' })
    expect(testBanner('telegram', { ok: false })).toEqual({ kind: 'error', text: 'Could not send the test telegram notification.' })
    expect(testBanner('email', { ok: false, error: 'No SMTP' }).text).toBe('No SMTP')
  })
})

describe('diagnostics and the action log', () => {
  it.each([
    [new ApiError('offline', 0, 'NETWORK'), /^Network\/CORS failure\./],
    [new ApiError('Invalid JWT', 401), /^401: Invalid JWT$/],
    [new Error(''), /^Unknown error$/],
  ])('connection failure %#', (error, text) => expect(connectionFailureText(error)).toMatch(text))
  it.each([
    ['integration.knowledge_sync', 'integration knowledge sync'],
    [undefined, 'agent action'],
  ])('action %j reads %j', (action, text) => expect(auditActionText(action)).toBe(text))
})
