import { lazy, Suspense, useState } from 'react'
import { createHashRouter, RouterProvider } from 'react-router'
import { loadToasts } from '../ui/toast'
import { appRoutes } from './routes'
import { useOpenerFailureToast } from './useOpenerFailureToast'

const Toaster = lazy(() => loadToasts().then((module) => ({ default: module.Toaster })))

/**
 * Toasts keep clear of the chat's composer at the bottom of the page, and multi-line texts keep
 * their line breaks.
 */
const TOAST_OFFSET = { bottom: 112, right: 24 }
const TOAST_CLASSES = { description: 'whitespace-pre-line' }

/** Root component: the toast area and the route table, routed by the URL fragment. */
export function App() {
  const [router] = useState(() => createHashRouter(appRoutes))
  useOpenerFailureToast()
  return (
    <>
      <RouterProvider router={router} />
      <Suspense fallback={null}>
        <Toaster position="bottom-right" offset={TOAST_OFFSET} toastOptions={{ classNames: TOAST_CLASSES }} />
      </Suspense>
    </>
  )
}
