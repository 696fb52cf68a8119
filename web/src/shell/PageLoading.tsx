import { Spinner } from '../ui/Spinner'

/** What a page shows while its code loads. */
export function PageLoading() {
  return (
    <p role="status" className="flex items-center gap-2 p-6 text-sm text-muted-foreground md:p-10">
      <Spinner />
      Loading…
    </p>
  )
}
