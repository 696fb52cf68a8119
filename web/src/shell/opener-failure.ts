import { shortenText } from '../core/shorten-text'
import { showToast } from '../ui/toast'

/** The event the desktop host fires on the window when it could not open an address outside the app. */
export const OPEN_FAILED_EVENT = 'halvex:open-failed'

/** Characters of the address the toast shows; the Copy action copies all of it. */
export const SHOWN_ADDRESS_CHARACTERS = 200

export interface OpenerFailureToast {
  title: string
  /** The address, cut with an ellipsis when it is long. */
  description: string
  address: string
}

/** The toast for an "halvex:open-failed" event's detail, or null when the detail names no address. */
export function openerFailureToast(detail: unknown): OpenerFailureToast | null {
  const address = typeof detail === 'object' && detail !== null ? (detail as { address?: unknown }).address : undefined
  if (typeof address !== 'string' || address === '') return null
  return { title: 'Could not open this address outside the app', description: shortenText(address, SHOWN_ADDRESS_CHARACTERS), address }
}

/** Shows the toast for an "halvex:open-failed" event's detail, with an action that copies the whole address. */
export async function showOpenerFailureToast(detail: unknown): Promise<void> {
  const toast = openerFailureToast(detail)
  if (!toast) return
  await showToast(toast.title, {
    description: toast.description,
    duration: 12_000,
    action: { label: 'Copy address', onClick: () => void navigator.clipboard?.writeText(toast.address).catch(() => undefined) },
  })
}
