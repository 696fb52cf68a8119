import { useCallback, useRef, useState } from 'react'
import { useLatestCall } from '../core/latest-call'
import { storedListWriter, type ListChange } from '../core/stored-list'
import type { IntegrationConfig } from './integration-types'
import { loadIntegrations, readIntegrations, storeIntegrations, type IntegrationsOwner, type IntegrationsState } from './integrations-api'
import { usePageLoad } from './page-load'

/**
 * The page's integration list: loaded on entry and on Refresh (the latest load wins), and changed
 * only through `change`, which applies each change to the list as stored at the moment of writing
 * and shows the list as written.
 */
export function useIntegrationList(setError: (error: string) => void) {
  const [state, setState] = useState<IntegrationsState>({ userId: '', list: [] })
  const loads = useLatestCall()
  /** Whose list is written: set by each load. */
  const owner = useRef<IntegrationsOwner>({ userId: '' })
  const writer = useRef<((update: ListChange<IntegrationConfig>) => Promise<IntegrationConfig[]>) | null>(null)

  const load = useCallback(async () => {
    const current = loads.begin()
    const loaded = await loadIntegrations()
    if (!current()) return
    owner.current = { userId: loaded.userId, organisationId: loaded.organisationId }
    setState(loaded)
  }, [loads])
  const { loading, reload } = usePageLoad(load, 'Failed to load integrations', setError)

  const change = useCallback(
    async (update: ListChange<IntegrationConfig>) => {
      writer.current ??= storedListWriter(
        () => readIntegrations(owner.current),
        (list: IntegrationConfig[]) => storeIntegrations(owner.current, list),
      )
      const list = await writer.current(update)
      // A load that started earlier would show the list without this change.
      loads.cancel()
      setState((current) => ({ ...current, list }))
    },
    [loads],
  )

  return { state, loading, reload, change }
}
