import { useSyncExternalStore } from 'react'

/** Windows this wide or wider get the sidebar layout; narrower ones the top bar and drawer. */
const WIDE_SCREEN_QUERY = '(min-width: 768px)'

function subscribe(onChange: () => void): () => void {
  if (typeof window.matchMedia !== 'function') return () => undefined
  const query = window.matchMedia(WIDE_SCREEN_QUERY)
  query.addEventListener('change', onChange)
  return () => query.removeEventListener('change', onChange)
}

/** Without media queries (no layout engine) the wide layout applies. */
function isWide(): boolean {
  return typeof window.matchMedia !== 'function' || window.matchMedia(WIDE_SCREEN_QUERY).matches
}

export function useWideScreen(): boolean {
  return useSyncExternalStore(subscribe, isWide, () => true)
}
