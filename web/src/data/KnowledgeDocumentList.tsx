import { FileText, Trash2 } from 'lucide-react'
import { Button } from '../ui/Button'
import { Spinner } from '../ui/Spinner'
import {
  documentCountLine,
  documentDetailLine,
  documentsOnPage,
  pageCount,
  visibleDocuments,
  type KnowledgeDocument,
  KNOWLEDGE_PAGE_SIZE,
} from './knowledge-rules'

interface KnowledgeDocumentListProps {
  documents: KnowledgeDocument[]
  loading: boolean
  search: string
  page: number
  /** Documents whose delete is under way. */
  deletingIds: ReadonlySet<string>
  onSearch: (search: string) => void
  onPage: (page: number) => void
  onDelete: (document: KnowledgeDocument) => void
}

/** The selected dataset's documents: count, search, one page of rows and the page buttons. */
export function KnowledgeDocumentList(props: KnowledgeDocumentListProps) {
  const { documents, loading, search, page, deletingIds, onSearch, onPage, onDelete } = props
  const searching = search.trim() !== ''
  const visible = visibleDocuments(documents, search)
  const pages = pageCount(visible.length)
  // A delete or a search can leave fewer pages than the page asked for: the last one is shown.
  const shown = Math.min(Math.max(1, page), pages)
  return (
    <section className="space-y-3">
      {loading && <p className="text-sm text-muted-foreground">Loading documents...</p>}
      <div className="flex flex-wrap items-center justify-between gap-2">
        <p className="text-sm text-muted-foreground">{documentCountLine(visible.length, searching)}</p>
        <input
          type="search"
          className="h-9 w-64 rounded-md border border-input bg-background px-3 text-sm"
          placeholder="Search documents..."
          aria-label="Search knowledge documents"
          value={search}
          onChange={(event) => onSearch(event.target.value)}
        />
      </div>
      <ul className="divide-y divide-border rounded-md border border-border">
        {documentsOnPage(visible, shown).map((document) => (
          <li key={document.id} className="flex items-center gap-3 p-3">
            <FileText className="size-4 shrink-0 text-muted-foreground" aria-hidden />
            <div className="min-w-0 flex-1">
              <p className="truncate text-sm font-medium">{document.name}</p>
              <p className="text-xs text-muted-foreground">{documentDetailLine(document)}</p>
            </div>
            <Button
              variant="ghost"
              size="icon"
              title={`Delete ${document.name}`}
              aria-label={`Delete ${document.name}`}
              disabled={deletingIds.has(document.id)}
              onClick={() => onDelete(document)}
            >
              {deletingIds.has(document.id) ? <Spinner /> : <Trash2 className="size-4" aria-hidden />}
            </Button>
          </li>
        ))}
      </ul>
      {!loading && visible.length === 0 && (
        <p className="text-sm text-muted-foreground">
          {searching ? 'No documents match your search.' : 'No documents in this knowledge base yet.'}
        </p>
      )}
      {visible.length > KNOWLEDGE_PAGE_SIZE && (
        <nav className="flex items-center justify-between text-sm" aria-label="Document pages">
          <span>{`Page ${shown} of ${pages}`}</span>
          <div className="flex gap-2">
            <Button variant="outline" size="sm" disabled={shown <= 1} onClick={() => onPage(shown - 1)}>
              Previous
            </Button>
            <Button variant="outline" size="sm" disabled={shown >= pages} onClick={() => onPage(shown + 1)}>
              Next
            </Button>
          </div>
        </nav>
      )}
    </section>
  )
}
