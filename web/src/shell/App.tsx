import { lazy, Suspense, useState } from 'react'
import { createHashRouter, RouterProvider } from 'react-router'
import { appRoutes } from './routes'

const ToastArea = lazy(() => import('./ToastArea').then((module) => ({ default: module.ToastArea })))

/** Root component: the route table, routed by the URL fragment, and the toast area. */
export function App() {
  const [router] = useState(() => createHashRouter(appRoutes))
  return (
    <>
      <RouterProvider router={router} />
      <Suspense fallback={null}>
        <ToastArea />
      </Suspense>
    </>
  )
}
