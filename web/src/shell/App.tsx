import { useState } from 'react'
import { createHashRouter, RouterProvider } from 'react-router'
import { Toaster } from 'sonner'
import { appRoutes } from './routes'

/** Root component: the toast area and the route table, routed by the URL fragment. */
export function App() {
  const [router] = useState(() => createHashRouter(appRoutes))
  return (
    <>
      <RouterProvider router={router} />
      <Toaster position="bottom-right" />
    </>
  )
}
