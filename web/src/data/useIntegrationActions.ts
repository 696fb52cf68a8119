import { useState } from 'react'
import type { IntegrationAction } from './IntegrationCard'
import { applyFetchResult, applyKnowledgeSyncResult, testResultText, type ActionResult } from './integration-actions'
import type { IntegrationConfig } from './integration-types'
import { errorMessage } from '../core/error-message'
import {
  fetchIntegration,
  recordIntegrationAudit,
  syncIntegrationKnowledge,
  testIntegration,
  type IntegrationsState,
} from './integrations-api'

interface ActionContext {
  state: IntegrationsState
  /** Stores the list with the record replaced and shows it. */
  storeRecord: (record: IntegrationConfig) => Promise<void>
  clearError: () => void
}

/** Test, Fetch and Sync of one integration at a time, each ending in the card's result line. */
export function useIntegrationActions({ state, storeRecord, clearError }: ActionContext) {
  const [busy, setBusy] = useState<{ id: string; action: IntegrationAction } | null>(null)
  const [result, setResult] = useState<ActionResult | null>(null)

  const run = async (record: IntegrationConfig, action: IntegrationAction) => {
    clearError()
    setResult(null)
    setBusy({ id: record.id, action })
    const finish = (ok: boolean, text: string) => setResult({ integrationId: record.id, ok, text })
    try {
      if (action === 'test') {
        try {
          finish(true, testResultText(await testIntegration(record.id)))
        } catch (error) {
          finish(false, errorMessage(error, 'Connection test failed'))
        }
      } else if (action === 'fetch') {
        try {
          const outcome = applyFetchResult(record, await fetchIntegration(record.id), new Date().toISOString())
          await storeRecord(outcome.record)
          finish(outcome.ok, outcome.text)
        } catch (error) {
          finish(false, errorMessage(error, 'Integration sync failed'))
        }
      } else {
        try {
          const response = await syncIntegrationKnowledge(record.id, state.organisationId)
          const outcome = applyKnowledgeSyncResult(record, response, new Date().toISOString())
          await storeRecord(outcome.record)
          finish(outcome.ok, outcome.text)
          await recordIntegrationAudit('integration.knowledge_sync', record.name, outcome.auditSummary)
        } catch (error) {
          finish(false, errorMessage(error, 'Sync failed'))
        }
      }
    } finally {
      setBusy(null)
    }
  }

  return {
    run,
    busyActionOf: (id: string) => (busy?.id === id ? busy.action : null),
    resultOf: (id: string) => (result?.integrationId === id ? result : null),
    clearResult: () => setResult(null),
  }
}
