import { useEffect } from 'react'
import { OPEN_FAILED_EVENT, showOpenerFailureToast } from './opener-failure'

/** Shows a toast with the address whenever the desktop host could not open one outside the app. */
export function useOpenerFailureToast(): void {
  useEffect(() => {
    const onFailure = (event: Event) => void showOpenerFailureToast((event as CustomEvent<unknown>).detail)
    window.addEventListener(OPEN_FAILED_EVENT, onFailure)
    return () => window.removeEventListener(OPEN_FAILED_EVENT, onFailure)
  }, [])
}
