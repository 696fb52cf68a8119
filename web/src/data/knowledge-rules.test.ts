import { describe, expect, it } from 'vitest'
import {
  documentCountLine,
  documentDetailLine,
  documentsOnPage,
  feedPreferenceFromValue,
  knowledgeChatPath,
  pageCount,
  visibleDocuments,
  type KnowledgeDocument,
} from './knowledge-rules'

const documents: KnowledgeDocument[] = Array.from({ length: 25 }, (_, index) => ({
  id: `d${index}`,
  name: index % 5 === 0 ? `Contract ${index}.pdf` : `Notes ${index}.md`,
}))

describe('knowledge documents', () => {
  it('pages 25 documents as 10, 10 and 5', () => {
    expect(pageCount(25)).toBe(3)
    expect(documentsOnPage(documents, 3).map((document) => document.id)).toEqual(['d20', 'd21', 'd22', 'd23', 'd24'])
    expect(documentsOnPage(documents, 1)).toHaveLength(10)
  })

  it.each([
    [0, 1],
    [1, 1],
    [10, 1],
    [11, 2],
  ])('%i visible documents make %i page(s)', (visible, pages) => expect(pageCount(visible)).toBe(pages))

  it('searches names case-insensitively, ignoring surrounding spaces', () => {
    expect(visibleDocuments(documents, '  CONTRACT ').map((document) => document.id)).toEqual(['d0', 'd5', 'd10', 'd15', 'd20'])
    expect(visibleDocuments(documents, '   ')).toHaveLength(25)
  })

  it.each([
    [{ id: 'a', name: 'A' }, 'indexed'],
    [{ id: 'a', name: 'A', indexing_status: 'processing', word_count: 12345 }, `processing · ${(12345).toLocaleString()} words`],
    [{ id: 'a', name: 'A', word_count: '12' as unknown as number }, 'indexed'],
  ])('detail line of %j', (document, line) => expect(documentDetailLine(document)).toBe(line))

  it.each([
    [1, false, '1 document in this knowledge base'],
    [0, true, '0 documents found'],
    [12, true, '12 documents found'],
  ])('count line for %i (search %s)', (count, searching, line) => expect(documentCountLine(count, searching)).toBe(line))
})

describe('feedPreferenceFromValue', () => {
  it.each([
    ['{"ai_feed_enabled":false}', false],
    [{ ai_feed_enabled: false }, false],
    [{ ai_feed_enabled: 'false' }, true],
    ['{"ai_feed_enabled":true}', true],
    [null, true],
  ])('%j → %s', (value, enabled) => expect(feedPreferenceFromValue(value)).toBe(enabled))

  it('throws on unreadable text so that the caller falls back to on', () => {
    expect(() => feedPreferenceFromValue('{broken')).toThrow()
  })
})

describe('knowledgeChatPath', () => {
  it.each([
    [[], '/?intent=knowledge&q=Help%20me%20add%20a%20document%20to%20my%20knowledge%20base'],
    [['a.pdf', 'b.md'], `/?intent=knowledge&q=${encodeURIComponent('Summarise a.pdf, b.md and highlight what stands out.')}`],
  ])('%j', (names, path) => expect(knowledgeChatPath(names)).toBe(path))
})
