import { describe, expect, it } from 'vitest'
import { DEFAULT_NOTIFICATION_PREFERENCES, normalizeNotificationPreferences } from './notification-preferences'

describe('normalizeNotificationPreferences', () => {
  it.each<[string, unknown]>([
    ['missing', undefined],
    ['null', null],
    ['text', 'on'],
    ['number', 3],
    ['empty object', {}],
  ])('a %s value gives the defaults', (_case, stored) => {
    expect(normalizeNotificationPreferences(stored)).toEqual(DEFAULT_NOTIFICATION_PREFERENCES)
  })

  it.each<[string, unknown, Partial<typeof DEFAULT_NOTIFICATION_PREFERENCES>]>([
    ['the older emailDigest flag turns email on', { emailDigest: true }, { email: { enabled: true, address: '' } }],
    ['minSeverity is lower-cased', { minSeverity: 'HIGH' }, { minSeverity: 'high' }],
    ['an unknown minSeverity becomes medium', { minSeverity: 'critical' }, { minSeverity: 'medium' }],
    ['low stays low', { minSeverity: 'low' }, { minSeverity: 'low' }],
    ['a numeric chat id becomes its decimal text', { telegram: { enabled: true, chatId: -100123 } }, { telegram: { enabled: true, chatId: '-100123' } }],
    ['texts are trimmed', { email: { enabled: true, address: '  a@b.test ' } }, { email: { enabled: true, address: 'a@b.test' } }],
    ['only boolean false turns proactive off', { proactive: false, native: false }, { proactive: false, native: false }],
    ['null and "false" keep the switches on', { proactive: null, native: 'false' }, { proactive: true, native: true }],
    ['channels need exactly true', { email: { enabled: 'true' }, telegram: { enabled: 1 } }, {}],
    ['a non-object channel is taken as empty', { email: 'x', telegram: [1] }, {}],
  ])('%s', (_case, stored, expected) => {
    expect(normalizeNotificationPreferences(stored)).toEqual({ ...DEFAULT_NOTIFICATION_PREFERENCES, ...expected })
  })
})
