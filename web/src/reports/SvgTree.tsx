import { createElement, type ReactNode } from 'react'
import type { SvgNode } from './svg-node'

/** React's names of SVG attributes: "stroke-width" → "strokeWidth", "class" → "className"; data and aria names stay. */
function propName(name: string): string {
  if (name === 'class') return 'className'
  if (name.startsWith('data-') || name.startsWith('aria-')) return name
  return name.replace(/-([a-z])/g, (_match, letter: string) => letter.toUpperCase())
}

/** An SVG node drawn by React; `decorate` may add props (handlers, state) to a node by its attributes. */
export function SvgTree({ node, decorate }: { node: SvgNode; decorate?: (node: SvgNode) => Record<string, unknown> | undefined }): ReactNode {
  const props: Record<string, unknown> = Object.fromEntries(Object.entries(node.attrs).map(([name, value]) => [propName(name), value]))
  Object.assign(props, decorate?.(node))
  const children = (node.children ?? []).map((child, index) => <SvgTree key={index} node={child} decorate={decorate} />)
  return createElement(node.tag, props, node.text, ...children)
}
