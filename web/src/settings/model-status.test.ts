import { describe, expect, it } from 'vitest'
import { analystModelStatusOf, analystModelText } from './model-status'

describe('analystModelStatusOf', () => {
  it.each<[string, unknown, ReturnType<typeof analystModelStatusOf>]>([
    ['a configured model', { configured: true, host: '127.0.0.1:11434', model: 'llama3' }, { configured: true, host: '127.0.0.1:11434', model: 'llama3' }],
    ['no model', { configured: false, host: null, model: null }, { configured: false }],
    ['a configured model without its host', { configured: true, model: 'llama3' }, null],
    ['anything else', 'configured', null],
  ])('reads %s', (_name, reply, expected) => {
    expect(analystModelStatusOf(reply)).toEqual(expected)
  })
})

describe('analystModelText', () => {
  const model = { configured: true as const, host: '127.0.0.1:11434', model: 'llama3' }

  it.each<[string, ReturnType<typeof analystModelStatusOf>, boolean, RegExp]>([
    ['a model in use', model, false, /planned by llama3 at 127\.0\.0\.1:11434.*never other rows/],
    ['a model the workspace keeps out', model, true, /llama3 at 127\.0\.0\.1:11434 is configured, but .* nothing is sent to it/],
    ['no model', { configured: false }, false, /No language model is configured/],
    ['an unreadable status', null, false, /Could not check/],
  ])('says so for %s', (_name, status, keep, expected) => {
    expect(analystModelText(status, keep)).toMatch(expected)
  })
})
