import { describe, expect, it } from 'vitest'
import { composerPlaceholder, startRequestBody, transcriptAnswer } from './registration-rules'

describe('registration rules', () => {
  it.each([
    ['a 20-character password', 'abcdefghij0123456789', true, '••••••••••••'],
    ['a 5-character password', 'abcde', true, '•••••'],
    ['a 12-character password', 'abcdefghijkl', true, '••••••••••••'],
    ['a password with an emoji', 'ab😀', true, '•••'],
    ['an answer at another step', 'Acme Ltd', false, 'Acme Ltd'],
  ])('echoes %s as shown', (_case, answer, atPasswordStep, shown) => {
    expect(transcriptAnswer(answer, atPasswordStep)).toBe(shown)
  })

  it.each([
    ['greet', false, 'Type your answer…'],
    ['password', false, 'Password (at least 8 characters)'],
    ['password', true, 'Registration complete'],
    ['email', true, 'Registration complete'],
  ])('placeholder at step %s, complete %s: %s', (step, complete, placeholder) => {
    expect(composerPlaceholder(step, complete)).toBe(placeholder)
  })

  it.each([
    [null, {}],
    ['', {}],
    ['token-1', { captchaToken: 'token-1' }],
  ])('start body with token %j', (token, body) => {
    expect(startRequestBody(token)).toEqual(body)
  })
})
