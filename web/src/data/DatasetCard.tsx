import { useState } from 'react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { cx } from '../ui/class-names'
import type { FieldKind } from './dataset-profile'
import { DatasetPreviewTable } from './DatasetPreviewTable'
import { fieldQuestion } from './field-question'
import { agentPrompt } from '../conversations/agent-prompts'
import type { ImportedDataset } from './imported-dataset'

const FIELDS_SHOWN = 12

const KIND_TAG_CLASSES: Record<FieldKind, string> = {
  number: 'bg-blue-100 text-blue-800',
  date: 'bg-amber-100 text-amber-800',
  boolean: 'bg-emerald-100 text-emerald-800',
  text: 'bg-muted text-muted-foreground',
}

export interface DatasetCardProps {
  dataset: ImportedDataset
  /** Sends a question about the dataset as the user's message. */
  onAsk(question: string): void
}

/** The card under an import result: the dataset's size, its fields as questions, and a short preview. */
export function DatasetCard({ dataset, onAsk }: DatasetCardProps) {
  const [allFields, setAllFields] = useState(false)
  const [previewShown, setPreviewShown] = useState(false)
  const { sourceName, rowCount, storedRows, fields } = dataset
  const shownFields = allFields ? fields : fields.slice(0, FIELDS_SHOWN)
  return (
    <Card className="space-y-3 p-4" role="region" aria-label={`Dataset ${sourceName}`}>
      <div className="flex flex-wrap items-center gap-2">
        <h3 className="font-semibold">{sourceName}</h3>
        {dataset.aiFeed && <span className="rounded bg-primary/10 px-1.5 py-0.5 text-xs text-primary">AI Feed</span>}
        {dataset.knowledge && <span className="rounded bg-primary/10 px-1.5 py-0.5 text-xs text-primary">Knowledge</span>}
      </div>
      <p className="text-sm text-muted-foreground">
        {storedRows ?? rowCount} of {rowCount} rows · {dataset.headers.length} fields
      </p>
      {dataset.knowledgeError && <p className="text-sm text-destructive">AI Knowledge: {dataset.knowledgeError}</p>}
      {fields.length > 0 && (
        <div className="space-y-1">
          <div className="text-sm font-medium">Fields — click to ask</div>
          <div className="flex flex-wrap gap-1.5">
            {shownFields.map((field, index) => (
              <Button
                key={`${field.name}-${index}`}
                variant="outline"
                size="sm"
                title={`Ask about ${field.name}`}
                onClick={() => onAsk(fieldQuestion(dataset, field))}
              >
                <span className={cx('rounded px-1 text-[10px] font-semibold uppercase', KIND_TAG_CLASSES[field.kind])}>{field.kind}</span>
                {field.name}
              </Button>
            ))}
            {fields.length > FIELDS_SHOWN && (
              <Button variant="link" size="sm" onClick={() => setAllFields(!allFields)}>
                {allFields ? 'Show fewer' : `+${fields.length - FIELDS_SHOWN} more`}
              </Button>
            )}
          </div>
        </div>
      )}
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="outline" onClick={() => onAsk(agentPrompt('dataset-card.summarise', { source: sourceName }))}>
          Summarise
        </Button>
        <Button size="sm" variant="outline" onClick={() => onAsk(agentPrompt('dataset-card.stands-out', { source: sourceName }))}>
          What stands out?
        </Button>
        {dataset.preview.length > 0 && (
          <Button size="sm" variant="ghost" onClick={() => setPreviewShown(!previewShown)}>
            {previewShown ? 'Hide preview' : 'Preview 5 rows'}
          </Button>
        )}
      </div>
      {previewShown && <DatasetPreviewTable headers={dataset.headers} rows={dataset.preview} />}
    </Card>
  )
}
