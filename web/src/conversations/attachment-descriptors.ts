import { isImportableFileName } from '../data/file-kinds'
import type { AttachmentDescriptor } from './decision-types'

const DOCUMENT_EXTENSIONS = new Set(['pdf', 'doc', 'docx', 'txt', 'md', 'rtf', 'ppt', 'pptx'])
const IMAGE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'svg'])

/** Topics of a spreadsheet's columns, in the order ties are settled. */
const DATA_TOPICS: readonly (readonly [string, readonly string[]])[] = [
  ['sales transactions', ['order', 'revenue', 'invoice', 'sales', 'customer', 'amount', 'total', 'quantity', 'product', 'sku']],
  ['financial records', ['account', 'debit', 'credit', 'balance', 'ledger', 'expense', 'tax', 'payment', 'budget']],
  ['inventory or stock data', ['stock', 'warehouse', 'inventory', 'item', 'supplier', 'reorder', 'units']],
  ['people or HR data', ['employee', 'staff', 'department', 'salary', 'role', 'hire', 'leave', 'manager']],
  ['marketing or campaign data', ['campaign', 'click', 'impression', 'channel', 'lead', 'conversion', 'spend']],
  ['customer support data', ['ticket', 'case', 'issue', 'priority', 'resolution', 'sla']],
  ['logistics or delivery data', ['shipment', 'delivery', 'carrier', 'tracking', 'route', 'dispatch']],
]

function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase()
}

/** The kind of an attached file, by its name: what file import accepts is a spreadsheet. */
export function attachmentKind(name: string): AttachmentDescriptor['kind'] {
  if (isImportableFileName(name)) return 'spreadsheet'
  const extension = extensionOf(name)
  if (DOCUMENT_EXTENSIONS.has(extension)) return 'document'
  if (IMAGE_EXTENSIONS.has(extension)) return 'image'
  return 'other'
}

/**
 * The topic of a spreadsheet by its column names: the topic with the most keywords found (as
 * substrings); ties go to the earlier topic; null when no keyword occurs.
 */
export function detectDataTopic(headers: readonly string[]): string | null {
  const text = headers.join(' ').toLowerCase()
  let best: string | null = null
  let bestCount = 0
  for (const [label, keywords] of DATA_TOPICS) {
    const count = keywords.filter((keyword) => text.includes(keyword)).length
    if (count > bestCount) {
      best = label
      bestCount = count
    }
  }
  return best
}

/** What the profiler reports of a spreadsheet; only these members are read here. */
export interface ProfileSummary {
  rowCount: number
  headers: string[]
}

export type Profiler = (file: File) => Promise<ProfileSummary>

/** Describes every file at once, in order; a spreadsheet that cannot be profiled keeps the basic description. */
export function describeAttachmentsWith(files: readonly File[], profile: Profiler): Promise<AttachmentDescriptor[]> {
  return Promise.all(
    files.map(async (file) => {
      const descriptor: AttachmentDescriptor = {
        name: file.name,
        kind: attachmentKind(file.name),
        mimeType: file.type || 'application/octet-stream',
        size: file.size,
        contexts: [],
      }
      if (descriptor.kind !== 'spreadsheet') return descriptor
      try {
        const { rowCount, headers } = await profile(file)
        return { ...descriptor, rowCount, sheetCount: 1, headers, domain: detectDataTopic(headers) }
      } catch {
        return descriptor
      }
    }),
  )
}
