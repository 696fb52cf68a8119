/** An SVG element as data: drawn by React in the page and written as text into exported files. */
export interface SvgNode {
  tag: 'svg' | 'g' | 'rect' | 'line' | 'polyline' | 'circle' | 'text' | 'title' | 'desc'
  /** SVG attribute names as written in markup ("stroke-width", "text-anchor", "class"). */
  attrs: Record<string, string | number>
  children?: SvgNode[]
  /** Text content (text, title, desc). */
  text?: string
}

export function svg(tag: SvgNode['tag'], attrs: SvgNode['attrs'], ...children: SvgNode[]): SvgNode {
  return { tag, attrs, children }
}

export function svgText(tag: 'text' | 'title' | 'desc', attrs: SvgNode['attrs'], text: string): SvgNode {
  return { tag, attrs, text }
}

/** Text escaped for HTML and XML element content and double-quoted attribute values. */
export function escapeMarkup(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;')
}

/** The node as SVG markup; every attribute value and text is escaped. */
export function svgMarkup(node: SvgNode): string {
  const attrs = Object.entries(node.attrs)
    .map(([name, value]) => ` ${name}="${escapeMarkup(String(value))}"`)
    .join('')
  const namespace = node.tag === 'svg' ? ' xmlns="http://www.w3.org/2000/svg"' : ''
  const inner = (node.text !== undefined ? escapeMarkup(node.text) : '') + (node.children ?? []).map(svgMarkup).join('')
  return `<${node.tag}${namespace}${attrs}>${inner}</${node.tag}>`
}
