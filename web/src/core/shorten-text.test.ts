import { describe, expect, it } from 'vitest'
import { shortenText } from './shorten-text'

describe('shortenText', () => {
  it.each([
    ['a text within the limit', 'abcde', 5, 'abcde'],
    ['a longer text cut with an ellipsis', 'abcdef', 5, 'abcd…'],
    ['spaces before the ellipsis dropped', 'abc  def', 5, 'abc…'],
    ['characters outside the basic plane counted once', '😀😀😀😀😀', 5, '😀😀😀😀😀'],
    ['a long run of them cut whole', '😀'.repeat(12), 5, '😀😀😀😀…'],
  ])('%s', (_case, text, limit, expected) => {
    expect(shortenText(text, limit)).toBe(expected)
  })
})
