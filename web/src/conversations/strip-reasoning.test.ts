import { describe, expect, it } from 'vitest'
import { stripReasoning } from './strip-reasoning'

describe('stripReasoning', () => {
  it.each([
    ['a leading think block and blank lines', '<think>plan it</think>\n\n\n\nThe answer', 'The answer'],
    ['an unclosed think block', 'Answer first<THINKING>never closed\nmore', 'Answer first'],
    ['mixed open and close tags', 'a<thinking>x</think>b', 'ab'],
    ['a stray closing tag', 'a</think> b', 'a b'],
    ['the reasoning marker span', 'x<!--dify-deepseek-reasoning-->hidden thoughts-->y', 'xy'],
    ['plain HTML comments', 'one <!-- note --> two', 'one  two'],
    ['long runs of line breaks', 'a\r\n\r\n\r\nb\n\n\n\n\nc\n\nd', 'a\n\nb\n\nc\n\nd'],
    ['no text', undefined, ''],
  ])('%s', (_case, input, expected) => {
    expect(stripReasoning(input)).toBe(expected)
  })
})
