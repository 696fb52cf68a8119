import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeHost, type FakeHost } from '../test/fake-host'
import { announceAnswerReady } from './announce-answer-ready'
import { ANSWER_READY_BODY_LIMIT, answerReadyBody, shouldAnnounceAnswer } from './answer-ready'

describe('whether a finished answer is announced', () => {
  it.each([
    ['a long answer while the window is elsewhere', 10_001, false, true],
    ['an answer of exactly the threshold', 10_000, false, false],
    ['a quick answer', 2_000, false, false],
    ['a long answer while the window has the focus', 60_000, true, false],
  ])('%s', (_case, elapsedMs, windowFocused, announced) => {
    expect(shouldAnnounceAnswer({ elapsedMs, windowFocused }, 10_000)).toBe(announced)
  })

  it('announces every unfocused answer with a threshold of 0', () => {
    expect(shouldAnnounceAnswer({ elapsedMs: 0.2, windowFocused: false }, 0)).toBe(true)
  })
})

describe('the first line of an answer as plain text', () => {
  const long = 'x'.repeat(ANSWER_READY_BODY_LIMIT + 40)
  it.each([
    ['a plain first line', 'Revenue rose 12% in March.\nDetails follow.', 'Revenue rose 12% in March.'],
    ['bold, code and links', 'There were **257** orders in `sales_orders` ([source](https://x.example/a)).', 'There were 257 orders in sales_orders (source).'],
    ['a heading after blank lines', '\n\n## Orders by region\n| a |', 'Orders by region'],
    ['a list item', '- North: 120 orders', 'North: 120 orders'],
    ['escaped punctuation stays', 'Rows with region\\_code \\*empty\\*: 16', 'Rows with region_code *empty*: 16'],
    ['a code fence is skipped', '```sql\nSELECT 1\n```', 'SELECT 1'],
    ['nothing but marks', '**  **\n\n', ''],
    ['a long line is cut with an ellipsis', long, `${'x'.repeat(ANSWER_READY_BODY_LIMIT - 1)}…`],
    ['characters outside the basic plane count once', `${'😀'.repeat(ANSWER_READY_BODY_LIMIT)}`, `${'😀'.repeat(ANSWER_READY_BODY_LIMIT)}`],
  ])('%s', (_case, content, body) => {
    expect(answerReadyBody(content)).toBe(body)
  })

  it('reads a megabyte answer without looking past its start', () => {
    expect(answerReadyBody(`${'['.repeat(1 << 20)}`)).toHaveLength(ANSWER_READY_BODY_LIMIT)
  })
})

describe('announcing a ready answer', () => {
  let host: FakeHost | undefined
  const shown: { title: string; options: NotificationOptions }[] = []
  class PageNotification {
    static permission: NotificationPermission = 'granted'
    onclick: (() => void) | null = null
    close = vi.fn()
    constructor(title: string, options: NotificationOptions) {
      shown.push({ title, options })
      pageNotifications.push(this)
    }
  }
  const pageNotifications: PageNotification[] = []

  beforeEach(() => {
    shown.length = 0
    pageNotifications.length = 0
    PageNotification.permission = 'granted'
    vi.stubGlobal('Notification', PageNotification)
  })
  afterEach(() => {
    host?.uninstall()
    host = undefined
    vi.unstubAllGlobals()
    window.location.hash = ''
  })

  it('asks the desktop host to show it with the conversation as the click route', async () => {
    host = installFakeHost({ 'plugin:notification|is_permission_granted': () => true })
    await announceAnswerReady('Revenue rose 12%.', '#/c/conv-1')
    expect(shown).toEqual([{ title: 'Answer ready', options: { title: 'Answer ready', body: 'Revenue rose 12%.', data: { route: '#/c/conv-1' } } }])
  })

  it('on a web site shows it when the browser already allows it, and a click opens the conversation', async () => {
    const focus = vi.spyOn(window, 'focus').mockImplementation(() => undefined)
    await announceAnswerReady('Revenue rose 12%.', '#/c/conv-1')
    expect(shown).toEqual([{ title: 'Answer ready', options: { body: 'Revenue rose 12%.' } }])
    pageNotifications[0].onclick?.()
    expect(window.location.hash).toBe('#/c/conv-1')
    expect(focus).toHaveBeenCalledOnce()
    expect(pageNotifications[0].close).toHaveBeenCalledOnce()
  })

  it.each(['default', 'denied'] as const)('on a web site never asks for a permission that is "%s"', async (permission) => {
    PageNotification.permission = permission
    await announceAnswerReady('Revenue rose 12%.', '#/c/conv-1')
    expect(shown).toEqual([])
  })
})
