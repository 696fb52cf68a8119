import { render } from '@testing-library/react'
import { createMemoryRouter, RouterProvider, type RouteObject } from 'react-router'
import { appRoutes } from '../routes'

/**
 * Renders the route table (or `routes`) in a memory router that starts on the last of `entries`.
 * The router is returned so a test can read the location, its state and the last history action.
 */
export function renderRoutes(entries: string[], routes: RouteObject[] = appRoutes) {
  const router = createMemoryRouter(routes, { initialEntries: entries, initialIndex: entries.length - 1 })
  render(<RouterProvider router={router} />)
  return router
}
