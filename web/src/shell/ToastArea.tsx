import { Toaster } from 'sonner'
import { useOpenerFailureToast } from './useOpenerFailureToast'

/**
 * Toasts keep clear of the chat's composer at the bottom of the page, and multi-line texts keep
 * their line breaks.
 */
const TOAST_OFFSET = { bottom: 112, right: 24 }
const TOAST_CLASSES = { description: 'whitespace-pre-line' }

/**
 * The app's toast area at the bottom right, loaded after the first page. It also tells the user
 * about addresses the desktop host could not open outside the app.
 */
export function ToastArea() {
  useOpenerFailureToast()
  return <Toaster position="bottom-right" offset={TOAST_OFFSET} toastOptions={{ classNames: TOAST_CLASSES }} />
}
