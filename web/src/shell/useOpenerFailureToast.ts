import { useEffect } from 'react'
import { showToast } from '../ui/toast'
import { OPEN_FAILED_EVENT, openerFailureToast } from './opener-failure'

/** Shows a toast with the address whenever the desktop host could not open a link outside the app. */
export function useOpenerFailureToast(): void {
  useEffect(() => {
    const onFailure = (event: Event) => {
      const toast = openerFailureToast((event as CustomEvent<unknown>).detail)
      if (!toast) return
      void showToast(toast.title, {
        description: toast.description,
        duration: 12_000,
        action: { label: 'Copy address', onClick: () => void navigator.clipboard?.writeText(toast.address).catch(() => undefined) },
      })
    }
    window.addEventListener(OPEN_FAILED_EVENT, onFailure)
    return () => window.removeEventListener(OPEN_FAILED_EVENT, onFailure)
  }, [])
}
