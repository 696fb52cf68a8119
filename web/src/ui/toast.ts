import type { ExternalToast } from 'sonner'
import { retryingLoader } from '../core/retrying-loader'

/** The toast library is its own chunk: the first page does not wait for it. */
export const loadToasts = retryingLoader(() => import('sonner'))

/** Raises a toast in the app's toast area (rendered by the root component). */
export async function showToast(title: string, options?: ExternalToast): Promise<void> {
  const { toast } = await loadToasts()
  toast(title, options)
}
