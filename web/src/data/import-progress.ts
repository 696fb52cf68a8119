/** Where a running import stands: rows sent of the file's rows, since `startedAt` (milliseconds). */
export interface ImportProgress {
  fileName: string
  done: number
  total: number
  startedAt: number
  now: number
}

/** Rows sent per second so far; 0 before the first second's worth of rows is known. */
export function rowsPerSecond({ done, startedAt, now }: ImportProgress): number {
  const seconds = (now - startedAt) / 1000
  return seconds > 0 && done > 0 ? done / seconds : 0
}

/** Seconds left at the rate so far; undefined while no rate is known. */
export function secondsLeft(progress: ImportProgress): number | undefined {
  const rate = rowsPerSecond(progress)
  return rate > 0 ? Math.max(0, (progress.total - progress.done) / rate) : undefined
}

function timeLeftText(seconds: number | undefined): string {
  if (seconds === undefined) return 'estimating time left'
  if (seconds < 1) return 'almost done'
  if (seconds < 90) return `about ${Math.ceil(seconds)} s left`
  return `about ${Math.round(seconds / 60)} min left`
}

/** "12,000 of 50,000 rows · 8,400 rows/s · about 5 s left". */
export function progressText(progress: ImportProgress): string {
  const rate = Math.round(rowsPerSecond(progress))
  return [
    `${progress.done.toLocaleString()} of ${progress.total.toLocaleString()} rows`,
    `${rate.toLocaleString()} rows/s`,
    timeLeftText(secondsLeft(progress)),
  ].join(' · ')
}

/** The share done, 0 to 1. */
export function doneShare({ done, total }: ImportProgress): number {
  return total > 0 ? Math.min(1, done / total) : 0
}
