import { describe, expect, it } from 'vitest'
import { acceptAttachments, filesNamed, formatAttachmentSize, MAX_ATTACHMENT_BYTES } from './attachment-rules'

/** A file that reports `size` bytes without holding them. */
function sized(name: string, size: number): File {
  const file = new File([''], name)
  Object.defineProperty(file, 'size', { value: size })
  return file
}

describe('acceptAttachments', () => {
  it('accepts up to exactly 20 MB and refuses one byte more, naming every refused file', () => {
    const { attachments, refused } = acceptAttachments([], [
      sized('exact.csv', MAX_ATTACHMENT_BYTES),
      sized('big.csv', MAX_ATTACHMENT_BYTES + 1),
      sized('huge.pdf', MAX_ATTACHMENT_BYTES * 2),
    ])
    expect(attachments.map((file) => file.name)).toEqual(['exact.csv'])
    expect(refused).toBe('big.csv is larger than 20 MB, huge.pdf is larger than 20 MB')
  })

  it('keeps one chip for the same file attached twice, but two for same-named files of other sizes', () => {
    const first = acceptAttachments([], [sized('a.csv', 10)])
    const again = acceptAttachments(first.attachments, [sized('a.csv', 10), sized('a.csv', 11)])
    expect(again.attachments.map((file) => file.size)).toEqual([10, 11])
    expect(again.refused).toBeNull()
  })
})

describe('formatAttachmentSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1_048_575, '1024 KB'],
    [1_048_576, '1.0 MB'],
    [MAX_ATTACHMENT_BYTES, '20.0 MB'],
  ])('%d bytes → %s', (bytes, text) => {
    expect(formatAttachmentSize(bytes)).toBe(text)
  })
})

describe('filesNamed', () => {
  it('finds named files across pools in the order named and skips missing names', () => {
    const a = sized('a.csv', 1)
    const b = sized('b.csv', 2)
    expect(filesNamed(['b.csv', 'missing.csv', 'a.csv'], [a], [b])).toEqual([b, a])
  })
})
