import { memo, type ReactElement } from 'react'
import Markdown, { defaultUrlTransform, type Components } from 'react-markdown'
import remarkGfm from 'remark-gfm'
import { cx } from './class-names'
import { tableDataFromTree } from './hast-table'
import { TableActions } from './TableActions'

const REMARK_PLUGINS = [remarkGfm]

/** Links leave the app: they open in a new window (the system browser in the desktop host). */
const COMPONENTS: Components = {
  a: ({ node: _node, ...props }) => <a {...props} target="_blank" rel="noreferrer" />,
  table: ({ node, ...props }) => (
    <div className="my-3">
      <TableActions table={() => tableDataFromTree(node)} title="table" />
      <div className="overflow-x-auto">
        <table {...props} />
      </div>
    </div>
  ),
}

const PROSE = [
  'min-w-0 break-words text-sm leading-relaxed',
  '[&_p]:my-2 [&_p:first-child]:mt-0 [&_p:last-child]:mb-0',
  '[&_h1]:mt-4 [&_h1]:mb-2 [&_h1]:text-lg [&_h1]:font-semibold',
  '[&_h2]:mt-4 [&_h2]:mb-2 [&_h2]:text-base [&_h2]:font-semibold',
  '[&_h3]:mt-3 [&_h3]:mb-1 [&_h3]:font-semibold',
  '[&_ul]:my-2 [&_ul]:list-disc [&_ul]:pl-5 [&_ol]:my-2 [&_ol]:list-decimal [&_ol]:pl-5 [&_li]:my-0.5',
  '[&_.contains-task-list]:list-none [&_.contains-task-list]:pl-1 [&_.task-list-item_input]:mr-2',
  '[&_a]:text-primary [&_a]:underline [&_a]:underline-offset-2',
  '[&_code]:rounded [&_code]:bg-muted [&_code]:px-1 [&_code]:py-0.5 [&_code]:font-mono [&_code]:text-[0.85em]',
  '[&_pre]:my-3 [&_pre]:overflow-x-auto [&_pre]:rounded-md [&_pre]:bg-muted [&_pre]:p-3 [&_pre_code]:bg-transparent [&_pre_code]:p-0',
  '[&_blockquote]:my-2 [&_blockquote]:border-l-2 [&_blockquote]:border-border [&_blockquote]:pl-3 [&_blockquote]:text-muted-foreground',
  '[&_table]:w-full [&_table]:border-collapse [&_table]:text-left',
  '[&_th]:border [&_th]:border-border [&_th]:bg-muted [&_th]:px-2 [&_th]:py-1 [&_th]:font-medium',
  '[&_td]:border [&_td]:border-border [&_td]:px-2 [&_td]:py-1',
  '[&_hr]:my-4 [&_hr]:border-border',
].join(' ')

/**
 * Recently parsed blocks by text, least recently used first: a background rendering that is
 * interrupted and restarted, or a block that moves from the live answer to the finished message,
 * does not parse again.
 */
const parsed = new Map<string, ReactElement>()
/** The text the parsed blocks may hold in all, in characters. */
const PARSED_LIMIT = 2_000_000
let parsedLength = 0

function parse(text: string): ReactElement {
  let element = parsed.get(text)
  if (element === undefined) {
    element = Markdown({ children: text, remarkPlugins: REMARK_PLUGINS, components: COMPONENTS, urlTransform: defaultUrlTransform, skipHtml: true })
    parsedLength += text.length
  }
  parsed.delete(text)
  parsed.set(text, element)
  for (const oldest of parsed.keys()) {
    if (parsedLength <= PARSED_LIMIT) break
    parsed.delete(oldest)
    parsedLength -= oldest.length
  }
  return element
}

const MarkdownBlock = memo(function MarkdownBlock({ text }: { text: string }) {
  return parse(text)
})

/**
 * Untrusted Markdown (GitHub flavour: tables, task lists, strikethrough, autolinks), given as the
 * consecutive blocks of one document; each block parses on its own and renders again only when
 * its text changes. Raw HTML is dropped and URLs pass the safe-protocol filter.
 */
export const MarkdownText = memo(function MarkdownText({ blocks, className }: { blocks: readonly string[]; className?: string }) {
  return (
    <div className={cx(PROSE, className)}>
      {blocks.map((block, index) => (
        <MarkdownBlock key={index} text={block} />
      ))}
    </div>
  )
})
