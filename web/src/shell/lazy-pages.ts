import { lazy } from 'react'

// Pages loaded on demand, each in a chunk of its own; routes wrap them in LazyPage.
export const DataPage = lazy(() => import('../data/DataPage').then((module) => ({ default: module.DataPage })))
export const IntegrationsPage = lazy(() =>
  import('../data/IntegrationsPage').then((module) => ({ default: module.IntegrationsPage })),
)
export const KnowledgePage = lazy(() => import('../data/KnowledgePage').then((module) => ({ default: module.KnowledgePage })))
