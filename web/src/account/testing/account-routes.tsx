import type { RouteObject } from 'react-router'
import type { ReactElement } from 'react'

/** The account page under test on `path`, with markers for the places it may send the user. */
export function accountRoutes(path: string, page: ReactElement): RouteObject[] {
  const destinations = ['/', '/auth', '/register', '/onboarding'].filter((target) => target !== path)
  return [
    { path, element: page },
    ...destinations.map((target) => ({ path: target, element: <p>{`page ${target}`}</p> })),
  ]
}
