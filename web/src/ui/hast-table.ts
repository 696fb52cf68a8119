import type { TableData } from './table-export'

/** The parts of a syntax-tree node a rendered Markdown table is read from. */
interface TreeNode {
  type: string
  tagName?: string
  value?: string
  children?: TreeNode[]
}

function textOf(node: TreeNode): string {
  if (node.type === 'text') return node.value ?? ''
  return (node.children ?? []).map(textOf).join('')
}

function rowsOf(node: TreeNode): TreeNode[] {
  if (node.type === 'element' && node.tagName === 'tr') return [node]
  return (node.children ?? []).flatMap(rowsOf)
}

function cellsOf(row: TreeNode): string[] {
  return (row.children ?? [])
    .filter((cell) => cell.type === 'element' && (cell.tagName === 'th' || cell.tagName === 'td'))
    .map((cell) => textOf(cell).trim())
}

/** A Markdown table's header and body cells as text, read from its syntax tree. */
export function tableDataFromTree(table: TreeNode | undefined): TableData {
  const [header, ...body] = table ? rowsOf(table).map(cellsOf) : []
  return { columns: header ?? [], rows: body }
}
