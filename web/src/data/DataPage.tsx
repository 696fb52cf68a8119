import { Database, RefreshCw, Search, UploadCloud } from 'lucide-react'
import { useCallback, useRef, useState } from 'react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { DataSourceRow, type SourceRowActions } from './DataSourceRow'
import { ImportProgressBar } from './ImportProgressBar'
import { FileDropZone } from './FileDropZone'
import { listDataSources } from './data-sources'
import { askAboutSourceQuestion, dataChatPath, dataTabs, visibleSources, withKnowledgeDocuments, type DataTab } from './data-page-rules'
import type { DataSource } from './integration-types'
import { listKnowledgeDocuments } from './knowledge-api'
import type { KnowledgeDocument } from './knowledge-rules'
import { listKnowledgeDatasets } from './knowledge-datasets'
import { usePageLoad } from './page-load'
import { PageHeading } from './PageHeading'
import { pendingFiles } from './pending-files'
import { SourcePreview } from './SourcePreview'
import { useSourceActions, type OpenPreview } from './useSourceActions'

const TILES: { tab: DataTab; title: string; hint: string }[] = [
  { tab: 'files', title: 'Files', hint: 'Spreadsheets & documents' },
  { tab: 'connected', title: 'Connected', hint: 'External systems' },
  { tab: 'datasets', title: 'Datasets', hint: 'With stored records' },
  { tab: 'knowledge', title: 'Knowledge', hint: 'Documents available to AI' },
]

/** The catalogue with the knowledge datasets' documents; a dataset whose list fails is left out. */
async function loadSources(): Promise<DataSource[]> {
  const [catalogue, datasets] = await Promise.all([listDataSources(), listKnowledgeDatasets()])
  const withDocuments: { name: string; documents: KnowledgeDocument[] }[] = []
  for (const dataset of datasets) {
    try {
      withDocuments.push({ name: dataset.name, documents: await listKnowledgeDocuments(dataset.datasetId) })
    } catch {
      // This dataset's documents stay out of the list.
    }
  }
  return withKnowledgeDocuments(catalogue, withDocuments)
}

/** Every source of the workspace in one list; files dropped here are handed to the chat. */
export function DataPage() {
  const navigate = useNavigate()
  const chooser = useRef<HTMLInputElement>(null)
  const [sources, setSources] = useState<DataSource[]>([])
  const [error, setError] = useState('')
  const [tab, setTab] = useState<DataTab>('all')
  const [search, setSearch] = useState('')

  const { loading, reload } = usePageLoad(
    useCallback(() => loadSources().then(setSources), []),
    'Failed to load your data sources',
    setError,
  )

  const manage = useSourceActions(reload)

  const actionsOf = (source: DataSource): SourceRowActions | undefined =>
    source.dataset
      ? {
          busy: manage.busyId !== '' || manage.progress !== null,
          previewShown: manage.preview?.sourceId === source.id,
          onPreview: () => void manage.togglePreview(source),
          onDelete: () => void manage.remove(source),
          ...(source.category === 'file' ? { onReplace: (file: File) => void manage.replace(source, file) } : {}),
        }
      : undefined

  const openChat = (files: File[], question?: string) => {
    if (files.length > 0) pendingFiles.set(files)
    navigate(dataChatPath(files.map((file) => file.name), question))
  }

  const tabs = dataTabs(sources)
  const rows = visibleSources(sources, tab, search)

  return (
    <div className="mx-auto max-w-5xl space-y-6 p-6">
      <PageHeading
        icon={Database}
        title="Data"
        text="View and explore workspace sources. Ask Halvex in chat to add, connect, or investigate data."
      >
        <Button variant="outline" disabled={loading} onClick={reload}>
          <RefreshCw className={`size-4 ${loading ? 'animate-spin' : ''}`} aria-hidden />
          Refresh
        </Button>
        <Button onClick={() => openChat([])}>Ask Halvex</Button>
      </PageHeading>
      <FileDropZone label="Data drop zone" onFiles={(files) => openChat(files)} onActivate={() => chooser.current?.click()}>
        <UploadCloud className="mx-auto size-8 text-muted-foreground" aria-hidden />
        <p className="mt-2 font-medium">Discuss a new data source with Halvex</p>
        <p className="text-sm text-muted-foreground">
          Drop or choose files to stage them in chat. Halvex will show the fields it found and ask whether to import for
          Analytics, AI Knowledge, or both. This page does not import files directly.
        </p>
        <Button
          className="mt-3"
          variant="outline"
          onClick={(event) => {
            event.stopPropagation()
            openChat([])
          }}
        >
          Start a data conversation
        </Button>
      </FileDropZone>
      <input
        ref={chooser}
        type="file"
        multiple
        hidden
        accept=".csv,.xlsx,.xls,.pdf,.doc,.docx,.txt,.md,.json"
        data-testid="data-file-chooser"
        onChange={(event) => {
          const files = Array.from(event.target.files ?? [])
          event.target.value = ''
          if (files.length > 0) openChat(files)
        }}
      />
      {loading && <p className="text-sm text-muted-foreground">Loading live data sources...</p>}
      {error && <p className="text-sm text-destructive" role="alert">{error}</p>}
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        {TILES.map((tile) => (
          <div key={tile.tab} className="rounded-xl border border-border p-4" aria-label={`${tile.title} tile`}>
            <p className="text-sm text-muted-foreground">{tile.title}</p>
            <p className="text-2xl font-semibold">{loading ? '—' : tabs.find((entry) => entry.id === tile.tab)?.count}</p>
            <p className="text-xs text-muted-foreground">{tile.hint}</p>
          </div>
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div role="tablist" className="flex flex-wrap gap-1">
          {tabs.map((entry) => (
            <Button
              key={entry.id}
              role="tab"
              aria-selected={tab === entry.id}
              variant={tab === entry.id ? 'primary' : 'ghost'}
              size="sm"
              onClick={() => setTab(entry.id)}
            >
              {entry.label}
            </Button>
          ))}
        </div>
        <label className="relative">
          <Search className="pointer-events-none absolute top-1/2 left-2 size-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
          <input
            type="search"
            className="h-9 w-64 rounded-md border border-input bg-background pr-3 pl-8 text-sm"
            placeholder="Search sources..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
      </div>
      {manage.progress && <ImportProgressBar progress={manage.progress} onCancel={manage.cancel} />}
      {manage.notice && (
        <p role={manage.notice.error ? 'alert' : 'status'} className={`text-sm ${manage.notice.error ? 'text-destructive' : ''}`}>
          {manage.notice.text}
        </p>
      )}
      {rows.length > 0 && (
        <ul className="divide-y divide-border rounded-xl border border-border">
          {rows.map((source) => (
            <DataSourceRow key={source.id} source={source} onAsk={() => openChat([], askAboutSourceQuestion(source.name))} actions={actionsOf(source)}>
              {manage.preview?.sourceId === source.id && <PreviewSlot name={source.name} open={manage.preview} />}
            </DataSourceRow>
          ))}
        </ul>
      )}
      {!loading && !error && rows.length === 0 && (
        <p className="text-sm text-muted-foreground">
          {sources.length === 0
            ? 'No data sources yet. Start a chat and Halvex will guide you through adding one.'
            : 'No sources match this view.'}
        </p>
      )}
    </div>
  )
}

function PreviewSlot({ name, open }: { name: string; open: OpenPreview }) {
  if (open.error) return <p className="text-sm text-destructive" role="alert">{open.error}</p>
  if (!open.preview) return <p className="text-sm text-muted-foreground">Loading preview…</p>
  return <SourcePreview name={name} preview={open.preview} />
}
