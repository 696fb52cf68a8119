import { Button } from '../ui/Button'
import { doneShare, progressText, type ImportProgress } from './import-progress'

/** A running import: the rows done of the file's rows, the rate, the time left and Cancel. */
export function ImportProgressBar({ progress, onCancel }: { progress: ImportProgress; onCancel(): void }) {
  const percent = Math.round(doneShare(progress) * 100)
  return (
    <div className="space-y-1" aria-label={`Importing ${progress.fileName}`} role="group">
      <div className="flex items-center justify-between gap-2 text-sm">
        <span className="font-medium">Importing {progress.fileName}</span>
        <Button size="sm" variant="outline" onClick={onCancel}>
          Cancel
        </Button>
      </div>
      <div
        role="progressbar"
        aria-label={`Rows of ${progress.fileName} imported`}
        aria-valuemin={0}
        aria-valuemax={progress.total}
        aria-valuenow={progress.done}
        className="h-2 overflow-hidden rounded bg-muted"
      >
        <div className="h-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
      </div>
      <p className="text-xs text-muted-foreground">{progressText(progress)}</p>
    </div>
  )
}
