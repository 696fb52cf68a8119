import { useRef, useState } from 'react'
import type { ListChange } from '../core/stored-list'
import type { IntegrationAction, IntegrationWork } from './IntegrationCard'
import { applyFetchResult, applyKnowledgeSyncResult, replaceIntegration, testResultText, type ActionResult } from './integration-actions'
import type { IntegrationConfig } from './integration-types'
import { errorMessage } from '../core/error-message'
import { fetchIntegration, recordIntegrationAudit, syncIntegrationKnowledge, testIntegration } from './integrations-api'

interface ActionContext {
  organisationId?: string
  /** Changes the stored list and shows it. */
  change: (update: ListChange<IntegrationConfig>) => Promise<void>
  clearError: () => void
}

function withEntry<T>(map: ReadonlyMap<string, T>, id: string, value: T | null): ReadonlyMap<string, T> {
  const next = new Map(map)
  if (value === null) next.delete(id)
  else next.set(id, value)
  return next
}

/**
 * Test, Fetch and Sync of the integrations, each ending in its card's result line. Every integration
 * has its own busy state: work on one never frees or blocks another, and one is never started twice.
 * A result changes the record as stored when it arrives, so that what the user did meanwhile stays.
 */
export function useIntegrationActions({ organisationId, change, clearError }: ActionContext) {
  const [busy, setBusy] = useState<ReadonlyMap<string, IntegrationWork>>(new Map())
  const [results, setResults] = useState<ReadonlyMap<string, ActionResult>>(new Map())
  const running = useRef(new Set<string>())

  /** Runs `work` on the integration unless something already runs on it; false when it did not run. */
  const exclusive = async (id: string, kind: IntegrationWork, work: () => Promise<void>): Promise<boolean> => {
    if (running.current.has(id)) return false
    running.current.add(id)
    setBusy((current) => withEntry(current, id, kind))
    try {
      await work()
      return true
    } finally {
      running.current.delete(id)
      setBusy((current) => withEntry(current, id, null))
    }
  }

  const run = (record: IntegrationConfig, action: IntegrationAction) =>
    exclusive(record.id, action, async () => {
      clearError()
      setResults((current) => withEntry(current, record.id, null))
      const finish = (ok: boolean, text: string) => setResults((current) => withEntry(current, record.id, { integrationId: record.id, ok, text }))
      if (action === 'test') {
        try {
          finish(true, testResultText(await testIntegration(record.id)))
        } catch (error) {
          finish(false, errorMessage(error, 'Connection test failed'))
        }
      } else if (action === 'fetch') {
        try {
          const response = await fetchIntegration(record.id)
          const now = new Date().toISOString()
          await change(replaceIntegration(record.id, (latest) => applyFetchResult(latest, response, now).record))
          const outcome = applyFetchResult(record, response, now)
          finish(outcome.ok, outcome.text)
        } catch (error) {
          finish(false, errorMessage(error, 'Integration sync failed'))
        }
      } else {
        try {
          const response = await syncIntegrationKnowledge(record.id, organisationId)
          const now = new Date().toISOString()
          await change(replaceIntegration(record.id, (latest) => applyKnowledgeSyncResult(latest, response, now).record))
          const outcome = applyKnowledgeSyncResult(record, response, now)
          finish(outcome.ok, outcome.text)
          await recordIntegrationAudit('integration.knowledge_sync', record.name, outcome.auditSummary)
        } catch (error) {
          finish(false, errorMessage(error, 'Sync failed'))
        }
      }
    })

  return {
    run,
    exclusive,
    busyOf: (id: string) => busy.get(id) ?? null,
    resultOf: (id: string) => results.get(id) ?? null,
  }
}
