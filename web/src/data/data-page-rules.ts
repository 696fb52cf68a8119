import type { DataSource } from './integration-types'
import type { KnowledgeDocument } from './knowledge-rules'
import { agentPrompt } from '../conversations/agent-prompts'

/**
 * The key that pairs a knowledge document with an imported file: the name without its last
 * extension, runs of white space, underscores and hyphens made one space, trimmed, lower case.
 */
export function nameMatchingKey(name: string): string {
  const dot = name.lastIndexOf('.')
  const stem = dot >= 0 ? name.slice(0, dot) : name
  return stem.replace(/[\s_-]+/g, ' ').trim().toLowerCase()
}

const CATEGORY_LABELS: Record<string, string> = {
  file: 'File',
  connected: 'Connected',
  dataset: 'Dataset',
  knowledge: 'Knowledge',
}

export function categoryLabel(category: string): string {
  return CATEGORY_LABELS[category] ?? category
}

export type DataTab = 'all' | 'files' | 'connected' | 'datasets' | 'knowledge'

const TAB_RULES: { id: DataTab; label: string; shows: (source: DataSource) => boolean }[] = [
  { id: 'all', label: 'All', shows: () => true },
  { id: 'files', label: 'Files', shows: (source) => source.category === 'file' },
  { id: 'connected', label: 'Connected', shows: (source) => source.category === 'connected' },
  { id: 'datasets', label: 'Datasets', shows: (source) => source.recordCount > 0 },
  { id: 'knowledge', label: 'Knowledge', shows: (source) => source.category === 'knowledge' },
]

/** The tabs in order, each with its label and count ("Files (3)"). */
export function dataTabs(sources: DataSource[]): { id: DataTab; label: string; count: number }[] {
  return TAB_RULES.map(({ id, label, shows }) => {
    const count = sources.filter(shows).length
    return { id, label: `${label} (${count})`, count }
  })
}

/** The sources of the tab whose name contains the trimmed search text, in lower case. */
export function visibleSources(sources: DataSource[], tab: DataTab, search: string): DataSource[] {
  const shows = TAB_RULES.find((rule) => rule.id === tab)!.shows
  const needle = search.trim().toLowerCase()
  return sources.filter((source) => shows(source) && source.name.toLowerCase().includes(needle))
}

function documentFormat(name: string): string {
  const dot = name.lastIndexOf('.')
  return (dot >= 0 ? name.slice(dot + 1) : name).toUpperCase() || 'DOCUMENT'
}

/**
 * Adds knowledge documents to the catalogue: a document whose name pairs with an imported file marks
 * that file as available to AI; every other document becomes a knowledge entry after the catalogue.
 */
export function withKnowledgeDocuments(
  catalogue: DataSource[],
  datasets: { name: string; documents: KnowledgeDocument[] }[],
): DataSource[] {
  const sources = catalogue.map((source) => ({ ...source }))
  const filesByKey = new Map<string, DataSource>()
  for (const source of sources) {
    const key = nameMatchingKey(source.name)
    if (source.category === 'file' && key && !filesByKey.has(key)) filesByKey.set(key, source)
  }
  const knowledge: DataSource[] = []
  for (const dataset of datasets) {
    for (const document of dataset.documents) {
      const name = document.name ?? ''
      const key = nameMatchingKey(name)
      const file = key ? filesByKey.get(key) : undefined
      if (file) {
        file.aiKnowledge = true
        continue
      }
      knowledge.push({
        id: `src:knowledge:${document.id}`,
        name: name || 'Untitled document',
        category: 'knowledge',
        format: documentFormat(name),
        structured: false,
        status: document.indexing_status || 'ready',
        recordCount: 0,
        aiFeedEnabled: true,
        aiKnowledge: true,
        integrationId: document.id,
        dataType: dataset.name,
      })
    }
  }
  return [...sources, ...knowledge]
}

const ADD_SOURCE_QUESTION = agentPrompt('data-page.add-source')

/** The chat route for the Data page's hand-offs: a given question, else one about the files, else adding a source. */
export function dataChatPath(fileNames: string[], question?: string): string {
  const text =
    question ??
    (fileNames.length > 0
      ? agentPrompt('data-page.summarise-files', { files: fileNames.join(', ') })
      : ADD_SOURCE_QUESTION)
  return `/?q=${encodeURIComponent(text)}`
}

export function askAboutSourceQuestion(name: string): string {
  return agentPrompt('data-page.ask-about-source', { source: name })
}

function localDate(time: string): string {
  const date = new Date(time)
  return Number.isNaN(date.getTime()) ? time : date.toLocaleDateString()
}

/**
 * "<category> · <format> · <records> records", plus " · synced <date>" when the source has a sync
 * time. A source the service keeps as a dataset shows its true rows, its columns and its last
 * import instead: "File · CSV · 50,000 rows · 12 columns · imported <date>".
 */
export function sourceDetailLine(source: DataSource): string {
  const head = `${categoryLabel(source.category)} · ${source.format}`
  const { dataset } = source
  if (dataset) {
    const columns = dataset.columns.length > 0 ? ` · ${dataset.columns.length.toLocaleString()} column${dataset.columns.length === 1 ? '' : 's'}` : ''
    const imported = dataset.importedAt ? ` · ${source.category === 'file' ? 'imported' : 'synced'} ${localDate(dataset.importedAt)}` : ''
    return `${head} · ${dataset.rows.toLocaleString()} rows${columns}${imported}`
  }
  const line = `${head} · ${source.recordCount.toLocaleString()} records`
  return source.lastSyncedAt ? `${line} · synced ${localDate(source.lastSyncedAt)}` : line
}

/** The confirmation before a source is deleted, naming it and its size. */
export function deleteSourceQuestion(source: DataSource): string {
  const rows = source.dataset?.rows ?? source.recordCount
  return `Delete ${source.name}? Its ${rows.toLocaleString()} rows will be removed.`
}
