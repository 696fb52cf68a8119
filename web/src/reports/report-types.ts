/** One part of a structured result; every key is optional and only some apply to each type. */
export interface ReportComponent {
  type?: string
  title?: string
  value?: unknown
  description?: string
  content?: string
  message?: string
  items?: unknown[]
  columns?: unknown[]
  rows?: unknown[]
  data?: unknown[]
  [key: string]: unknown
}

/** The agent's structured result, as saved in a report or sent with a live answer. */
export interface StructuredResult {
  title?: string
  period?: string
  summary?: string
  components?: unknown[]
  insights?: unknown[]
  recommendations?: unknown[]
  [key: string]: unknown
}

/** A part of a report as the viewer shows it, in order: Markdown text, or a chart drawn from its component. */
export type ReportSection = { kind: 'markdown'; text: string } | { kind: 'chart'; chart: ReportComponent }

/** A report as the Reports page holds it. */
export interface Report {
  id: string
  title: string
  period: string
  /** Markdown. */
  content: string
  /** What the viewer shows, in order: the Markdown in parts, with the charts where they stand. */
  sections: ReportSection[]
  /** The structured result the report was saved as; absent for a report saved as Markdown. */
  body?: StructuredResult
  createdAt: string
  /** An entry of the older settings-based store. */
  legacy?: boolean
}

/** The first member that holds a value other than undefined and null. */
export function firstPresent(record: Record<string, unknown>, keys: readonly string[]): unknown {
  for (const key of keys) {
    const value = record[key]
    if (value !== undefined && value !== null) return value
  }
  return undefined
}

/** Text for display: strings as they are, numbers and booleans as their text, everything else empty. */
export function displayText(value: unknown): string {
  if (typeof value === 'string') return value
  if (typeof value === 'number' || typeof value === 'boolean') return String(value)
  return ''
}
