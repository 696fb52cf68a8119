import { render } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { MarkdownText } from '../ui/MarkdownText'
import { splitMarkdownBlocks } from './markdown-blocks'

/** The rendered markup without the line breaks the renderer puts between block elements. */
function markup(blocks: readonly string[]): string {
  const { container, unmount } = render(<MarkdownText blocks={blocks} />)
  const html = container.innerHTML.replace(/>\s+</g, '><')
  unmount()
  return html
}

describe('splitMarkdownBlocks', () => {
  it.each([
    [
      'a table, fenced code with a blank line and a list',
      'Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```sql\nselect 1\n\nfrom t\n```\n\n\n- [x] done\n- [ ] next',
      ['Intro', '| a | b |\n|---|---|\n| 1 | 2 |', '```sql\nselect 1\n\nfrom t\n```', '- [x] done\n- [ ] next'],
    ],
    [
      'a loose list with a continued item',
      '- one\n\n- two\n\n  more of two\n\n1. first\n\nAfter',
      ['- one\n\n- two\n\n  more of two\n\n1. first', 'After'],
    ],
    ['indented code across a blank line', 'Code:\n\n    a = 1\n\n    b = 2\n\nText', ['Code:\n\n    a = 1\n\n    b = 2', 'Text']],
    ['a fence holding a shorter fence of the other kind', '~~~~\n```\n\n~~~\nstill code\n~~~~\n\nText', ['~~~~\n```\n\n~~~\nstill code\n~~~~', 'Text']],
    ['an unclosed fence', 'Intro\n\n```\na\n\nb', ['Intro', '```\na\n\nb']],
    ['raw HTML across blank lines', 'Intro\n\n<!--\n\nhidden\n\n-->\n\nShown', ['Intro', '<!--\n\nhidden\n\n-->', 'Shown']],
    ['a reference definition', 'See [the portal][p].\n\nMore.\n\n[p]: https://portal.example.com', ['See [the portal][p].\n\nMore.\n\n[p]: https://portal.example.com']],
    ['a footnote', 'Sales rose.[^1]\n\nMore.\n\n[^1]: From the ERP.', ['Sales rose.[^1]\n\nMore.\n\n[^1]: From the ERP.']],
  ])('splits only where the blocks render as the whole text: %s', (_case, text, expected) => {
    const blocks = splitMarkdownBlocks(text)
    expect(blocks).toEqual(expected)
    expect(markup(blocks)).toBe(markup([text]))
  })

  it('splits at definitions while the answer streams in, when it may still grow', () => {
    expect(splitMarkdownBlocks('See [p].\n\n[p]: https://portal.example.com', { streaming: true })).toEqual(['See [p].', '[p]: https://portal.example.com'])
  })

  it('answers the finished blocks of a growing text unchanged, whatever follows', () => {
    const text = 'Intro\n\n- a\n\n- b\n\nOutro with **bold**\n\n```\nx\n\ny\n```\n\nEnd'
    const final = splitMarkdownBlocks(text)
    for (let length = 1; length < text.length; length++) {
      const growing = splitMarkdownBlocks(text.slice(0, length), { streaming: true })
      expect(growing.slice(0, -1)).toEqual(final.slice(0, growing.length - 1))
    }
  })
})
