import { render, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { MarkdownText } from './MarkdownText'

describe('MarkdownText', () => {
  it('renders tables and task lists, drops raw HTML and unsafe links, and opens links outside', () => {
    const text = [
      '| Region | Sales |',
      '|---|---|',
      '| North | 12 |',
      '',
      '- [x] Checked stock',
      '- [ ] Call supplier',
      '',
      '<img src=x onerror="alert(1)"><b>bold html</b>',
      '',
      '[portal](https://portal.example.com) and [bad](javascript:alert(1))',
    ].join('\n')
    const { container } = render(<MarkdownText blocks={[text]} />)
    expect(screen.getByRole('cell', { name: 'North' })).toBeInTheDocument()
    expect(screen.getAllByRole('checkbox').map((box) => (box as HTMLInputElement).checked)).toEqual([true, false])
    expect(container.querySelector('img, b')).toBeNull()
    expect(screen.getByRole('link', { name: 'portal' })).toMatchObject({ target: '_blank', rel: 'noreferrer' })
    expect(screen.getByText('bad').getAttribute('href') ?? '').not.toContain('javascript')
  })
})
