import { lazy, Suspense, type ComponentType } from 'react'
import { PageLoading } from './PageLoading'

/**
 * A page whose code is its own chunk, fetched the first time the page is shown, with a loading
 * line meanwhile. Use it in the route table:
 *
 *   const ReportsPage = lazyPage(() => import('../reports/ReportsPage').then((module) => module.ReportsPage))
 *   { path: '/reports', element: <ReportsPage /> }
 */
export function lazyPage<Props extends object>(load: () => Promise<ComponentType<Props>>): ComponentType<Props> {
  const Page = lazy(() => load().then((component) => ({ default: component })))
  return function LazyPage(props: Props) {
    return (
      <Suspense fallback={<PageLoading />}>
        <Page {...props} />
      </Suspense>
    )
  }
}
