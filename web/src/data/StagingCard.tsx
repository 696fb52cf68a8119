import { FileSpreadsheet, FileText, X } from 'lucide-react'
import { Button } from '../ui/Button'
import { Card } from '../ui/Card'
import { isImportableFileName } from './file-kinds'
import { ImportProgressBar } from './ImportProgressBar'
import type { StagedImport } from './staging'
import { replaceableFiles, stagingTitle } from './staging'
import type { StagingChoice } from './useFileStaging'

const DETECTED_FIELDS = 10

export interface StagingCardProps {
  staged: StagedImport
  onRemoveFile(index: number): void
  onChoiceChange(choice: StagingChoice, value: boolean): void
  /** `replace`: replace the workspace's sources of the same name instead of keeping both. */
  onImport(replace?: boolean): void
  onCancelImport(): void
  onAskWithoutSaving(): void
}

function ChoiceBox({ label, checked, disabled, onChange }: { label: string; checked: boolean; disabled: boolean; onChange(value: boolean): void }) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  )
}

/** The card in the chat where the user decides how staged files are used; nothing is saved before "Import". */
export function StagingCard({ staged, onRemoveFile, onChoiceChange, onImport, onCancelImport, onAskWithoutSaving }: StagingCardProps) {
  const profiled = staged.files.find((entry) => entry.profile)?.profile
  const fieldNames = profiled?.fields.map((field) => field.name) ?? []
  const replaceable = replaceableFiles(staged)
  /** A spreadsheet still being read has neither a profile nor an error yet. */
  const isReading = (entry: StagedImport['files'][number]) => isImportableFileName(entry.file.name) && !entry.profile && !entry.error
  const reading = staged.files.some(isReading)
  const cannotImport = staged.busy || reading || (!staged.analytics && !staged.knowledge)
  return (
    <Card className="space-y-3 p-4" aria-label="Staged files" role="region">
      <div>
        <h3 className="font-semibold">{stagingTitle(staged.files.length)}</h3>
        <p className="text-sm text-muted-foreground">Choose how Halvex should use it. Nothing is saved until you import.</p>
        {staged.question && <p className="text-sm">Then: “{staged.question}”</p>}
      </div>
      <ul className="space-y-1">
        {staged.files.map((entry, index) => (
          <li key={`${entry.file.name}-${index}`} className="flex items-center gap-2 text-sm">
            {entry.profile ? <FileSpreadsheet className="size-4" aria-hidden /> : <FileText className="size-4" aria-hidden />}
            <span className="font-medium">{entry.file.name}</span>
            <span className="text-muted-foreground">
              {entry.profile ? `${entry.profile.rowCount} rows · ${entry.profile.fields.length} fields` : isReading(entry) ? 'reading…' : 'document'}
            </span>
            {entry.error && <span className="text-destructive">{entry.error}</span>}
            <Button variant="ghost" size="icon" className="ml-auto size-7" title="Remove" aria-label="Remove" disabled={staged.busy} onClick={() => onRemoveFile(index)}>
              <X className="size-4" aria-hidden />
            </Button>
          </li>
        ))}
      </ul>
      {fieldNames.length > 0 && (
        <div className="text-sm">
          <div className="font-medium">Detected fields</div>
          <div className="flex flex-wrap gap-1">
            {fieldNames.slice(0, DETECTED_FIELDS).map((name, index) => (
              <span key={`${name}-${index}`} className="rounded bg-muted px-1.5 py-0.5 text-xs">
                {name}
              </span>
            ))}
            {fieldNames.length > DETECTED_FIELDS && <span className="text-xs text-muted-foreground">+{fieldNames.length - DETECTED_FIELDS} more</span>}
          </div>
        </div>
      )}
      <div className="flex flex-wrap gap-4">
        {profiled && (
          <ChoiceBox label="Analytics (queryable)" checked={staged.analytics} disabled={staged.busy} onChange={(value) => onChoiceChange('analytics', value)} />
        )}
        <ChoiceBox label="AI Knowledge" checked={staged.knowledge} disabled={staged.busy} onChange={(value) => onChoiceChange('knowledge', value)} />
        {profiled && (
          <ChoiceBox label="Include in AI Feed" checked={staged.feed} disabled={staged.busy} onChange={(value) => onChoiceChange('feed', value)} />
        )}
      </div>
      {staged.error && (
        <p role="alert" className="text-sm text-destructive">
          {staged.error}
        </p>
      )}
      {staged.progress && <ImportProgressBar progress={staged.progress} onCancel={onCancelImport} />}
      {replaceable.length > 0 && !staged.busy && (
        <p className="text-sm">
          {replaceable.map((entry) => `${entry.existing!.name} (${entry.existing!.rows.toLocaleString()} rows)`).join(', ')}{' '}
          {replaceable.length === 1 ? 'is' : 'are'} already in your workspace.
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        {replaceable.length > 0 ? (
          <>
            <Button size="sm" disabled={cannotImport} onClick={() => onImport(true)}>
              {staged.busy ? 'Importing...' : `Replace ${replaceable.length === 1 ? replaceable[0].existing!.name : `${replaceable.length} sources`}`}
            </Button>
            <Button size="sm" variant="outline" disabled={cannotImport} onClick={() => onImport(false)}>
              Keep both
            </Button>
          </>
        ) : (
          <Button size="sm" disabled={cannotImport} onClick={() => onImport()}>
            {staged.busy ? 'Importing...' : 'Import'}
          </Button>
        )}
        <Button size="sm" variant="outline" disabled={staged.busy} onClick={onAskWithoutSaving}>
          Ask about it without saving
        </Button>
      </div>
    </Card>
  )
}
