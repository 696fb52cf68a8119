import { BookOpen, Plus, RefreshCw, Sparkles, UploadCloud } from 'lucide-react'
import { useCallback, useMemo, useRef, useState } from 'react'
import { useNavigate } from 'react-router'
import { portalUrl } from '../shell/portal'
import { Button } from '../ui/Button'
import { FileDropZone } from './FileDropZone'
import { KnowledgeDocumentList } from './KnowledgeDocumentList'
import type { KnowledgeDataset } from './integration-types'
import { deleteKnowledgeDocument, listKnowledgeDocuments } from './knowledge-api'
import { knowledgeChatPath, type KnowledgeDocument } from './knowledge-rules'
import { listKnowledgeDatasets } from './knowledge-datasets'
import { pendingFiles } from './pending-files'
import { errorMessage } from '../core/error-message'
import { usePageLoad } from './page-load'
import { useLatestCall } from '../core/latest-call'
import { PageHeading } from './PageHeading'
import { useFeedPreference } from './useFeedPreference'

/** The knowledge datasets and the documents the agent can search and cite. */
export function KnowledgePage() {
  const navigate = useNavigate()
  const chooser = useRef<HTMLInputElement>(null)
  const [datasets, setDatasets] = useState<KnowledgeDataset[]>([])
  const [selectedId, setSelectedId] = useState<string | null>(null)
  /** The listed documents and the dataset they belong to. */
  const [listed, setListed] = useState<{ datasetId: string; documents: KnowledgeDocument[] } | null>(null)
  const [documentsLoading, setDocumentsLoading] = useState(false)
  const lists = useLatestCall()
  const [error, setError] = useState('')
  /** The documents being deleted, each on its own. */
  const [deletingIds, setDeletingIds] = useState<ReadonlySet<string>>(new Set())
  const [search, setSearch] = useState('')
  const [page, setPage] = useState(1)
  const selected = useMemo(() => datasets.find((dataset) => dataset.id === selectedId) ?? null, [datasets, selectedId])
  const feed = useFeedPreference(selected)

  /** Lists the dataset's documents; only the latest list asked for is shown. */
  const loadDocuments = useCallback(
    async (dataset: KnowledgeDataset) => {
      const current = lists.begin()
      setDocumentsLoading(true)
      setError('')
      try {
        const documents = await listKnowledgeDocuments(dataset.datasetId)
        if (!current()) return
        setListed({ datasetId: dataset.datasetId, documents })
        setPage(1)
      } catch (listError) {
        if (!current()) return
        setError(errorMessage(listError, 'Could not load documents for this knowledge base'))
        setListed({ datasetId: dataset.datasetId, documents: [] })
      } finally {
        if (current()) setDocumentsLoading(false)
      }
    },
    [lists],
  )
  // Documents show under their own dataset only: while another one's list loads, none are shown.
  const documents = listed && selected && listed.datasetId === selected.datasetId ? listed.documents : []

  const { loading, reload } = usePageLoad(
    useCallback(
      () =>
        listKnowledgeDatasets().then(async (found) => {
          setDatasets(found)
          if (found.length > 0) {
            setSelectedId(found[0].id)
            await loadDocuments(found[0])
          }
        }),
      [loadDocuments],
    ),
    'Failed to load knowledge bases',
    setError,
  )

  const select = (dataset: KnowledgeDataset) => {
    setSelectedId(dataset.id)
    setPage(1)
    void loadDocuments(dataset)
  }

  const openChat = (files: File[]) => {
    if (files.length > 0) pendingFiles.set(files)
    navigate(knowledgeChatPath(files.map((file) => file.name)))
  }

  const remove = async (document: KnowledgeDocument) => {
    // The document is deleted from the dataset it was listed in.
    const datasetId = listed?.datasetId
    if (!datasetId || deletingIds.has(document.id)) return
    if (!window.confirm(`Delete “${document.name}” from this knowledge base? This cannot be undone.`)) return
    setDeletingIds((current) => new Set(current).add(document.id))
    setError('')
    try {
      await deleteKnowledgeDocument(datasetId, document.id)
      setListed((current) =>
        current && current.datasetId === datasetId
          ? { datasetId, documents: current.documents.filter((entry) => entry.id !== document.id) }
          : current,
      )
    } catch (deleteError) {
      setError(errorMessage(deleteError, `Could not delete ${document.name}`))
    } finally {
      setDeletingIds((current) => {
        const next = new Set(current)
        next.delete(document.id)
        return next
      })
    }
  }

  return (
    <div className="mx-auto max-w-5xl space-y-6 p-6">
      <PageHeading icon={BookOpen} title="Knowledge" text="Documents the agent can search and cite">
          <Button variant="outline" disabled={loading} onClick={reload} aria-label="Refresh">
            <RefreshCw className={`size-4 ${loading ? 'animate-spin' : ''}`} aria-hidden />
            <span className="hidden sm:inline">Refresh</span>
          </Button>
          <Button variant="outline" onClick={() => openChat([])}>
            Ask the agent
          </Button>
          <Button onClick={() => chooser.current?.click()} aria-label="Add knowledge">
            <Plus className="size-4" aria-hidden />
            <span className="hidden sm:inline">Add knowledge</span>
            <span className="sm:hidden">Add</span>
          </Button>
          <input
            ref={chooser}
            type="file"
            multiple
            hidden
            data-testid="knowledge-file-chooser"
            onChange={(event) => {
              const files = Array.from(event.target.files ?? [])
              event.target.value = ''
              if (files.length > 0) openChat(files)
            }}
          />
      </PageHeading>
      <FileDropZone label="Knowledge drop zone" onFiles={openChat} onActivate={() => openChat([])}>
        <UploadCloud className="mx-auto size-8 text-muted-foreground" aria-hidden />
        <p className="mt-2 font-medium">Drop documents here, or click to choose files</p>
        <p className="text-sm text-muted-foreground">
          PDF, Word, text, spreadsheets — files are staged in chat so you can confirm AI Knowledge (and Analytics for
          spreadsheets) before anything is indexed.
        </p>
      </FileDropZone>
      {selected && (
        <div className="space-y-1">
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={feed.enabled} disabled={feed.saving} onChange={(event) => void feed.change(event.target.checked)} />
            <Sparkles className="size-4" aria-hidden />
            {`Show uploads to “${selected.name}” in the AI Feed`}
          </label>
          <p className="text-xs text-muted-foreground">
            Saved per knowledge dataset. When off, documents stay searchable in chat but are hidden from the feed.
          </p>
        </div>
      )}
      {feed.error && <p className="text-sm text-destructive" role="alert">{feed.error}</p>}
      {error && <p className="text-sm text-destructive" role="alert">{error}</p>}
      {loading ? (
        <p className="text-sm text-muted-foreground">Loading knowledge...</p>
      ) : datasets.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          No knowledge base configured yet.{' '}
          <a className="text-primary underline" href={portalUrl('/ai-settings')} target="_blank" rel="noreferrer">
            Set one up in the portal
          </a>
        </p>
      ) : (
        <>
          <div className="flex flex-wrap gap-2">
            {datasets.map((dataset) => (
              <Button
                key={dataset.id}
                variant={dataset.id === selectedId ? 'primary' : 'outline'}
                aria-pressed={dataset.id === selectedId}
                onClick={() => select(dataset)}
              >
                {dataset.name}
                <span className="font-mono text-xs opacity-75">{dataset.datasetId}</span>
              </Button>
            ))}
          </div>
          <KnowledgeDocumentList
            documents={documents}
            loading={documentsLoading}
            search={search}
            page={page}
            deletingIds={deletingIds}
            onSearch={(text) => {
              setSearch(text)
              setPage(1)
            }}
            onPage={setPage}
            onDelete={(document) => void remove(document)}
          />
        </>
      )}
    </div>
  )
}
