import { Lock, Plug, Plus, RefreshCw, TriangleAlert } from 'lucide-react'
import { useState } from 'react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { IntegrationCard } from './IntegrationCard'
import { IntegrationEditor } from './IntegrationEditor'
import { recordToSave, removeIntegration, replaceIntegration, upsertIntegration } from './integration-actions'
import { newIntegration } from './integration-config'
import type { IntegrationConfig } from './integration-types'
import { integrationSaveProblem } from './integration-validation'
import { recordIntegrationAudit } from './integrations-api'
import { errorMessage } from '../core/error-message'
import { PageHeading } from './PageHeading'
import { useIntegrationActions } from './useIntegrationActions'
import { useIntegrationList } from './useIntegrationList'
import { agentPrompt } from '../conversations/agent-prompts'

const ASK_QUESTION = agentPrompt('integrations.ask-halvex')

/** The audit summary of a configuration saved by hand on this page. */
export const SAVED_ON_PAGE_SUMMARY = 'Integration configuration saved on the Integrations page'

/** The workspace's connected systems: list, editor and the server-side test, fetch and sync. */
export function IntegrationsPage() {
  const navigate = useNavigate()
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const [editing, setEditing] = useState<IntegrationConfig | null>(null)
  const { state, loading, reload, change } = useIntegrationList(setError)
  const actions = useIntegrationActions({ organisationId: state.organisationId, change, clearError: () => setError('') })

  const existing = editing !== null && state.list.some((entry) => entry.id === editing.id)

  const save = async () => {
    if (!editing) return
    const problem = integrationSaveProblem(editing)
    if (problem) {
      setError(problem)
      return
    }
    setError('')
    setSaving(true)
    try {
      const record = recordToSave(editing)
      await change(upsertIntegration(record))
      await recordIntegrationAudit(
        existing ? 'integration.config_update' : 'integration.config_save',
        record.name,
        SAVED_ON_PAGE_SUMMARY,
      )
      setEditing(null)
    } catch (saveError) {
      setError(errorMessage(saveError, 'Failed to save the integration'))
    } finally {
      setSaving(false)
    }
  }

  const toggle = (record: IntegrationConfig) =>
    actions.exclusive(record.id, 'toggle', async () => {
      setError('')
      let wasEnabled = record.enabled !== false
      try {
        await change(
          replaceIntegration(record.id, (latest) => {
            wasEnabled = latest.enabled !== false
            return { ...latest, enabled: !wasEnabled }
          }),
        )
        await recordIntegrationAudit(
          wasEnabled ? 'integration.disable' : 'integration.enable',
          record.name,
          wasEnabled ? 'Integration disabled' : 'Integration enabled',
        )
      } catch (toggleError) {
        setError(errorMessage(toggleError, 'Failed to update the integration'))
      }
    })

  const remove = async (record: IntegrationConfig) => {
    if (!window.confirm(`Delete "${record.name}"? This removes its configuration from your workspace.`)) return
    await actions.exclusive(record.id, 'delete', async () => {
      setError('')
      try {
        await change(removeIntegration(record.id))
        await recordIntegrationAudit('integration.config_delete', record.name, 'Integration configuration removed')
        setEditing((open) => (open?.id === record.id ? null : open))
      } catch (deleteError) {
        setError(errorMessage(deleteError, 'Failed to delete the integration'))
      }
    })
  }

  const openEditor = (record: IntegrationConfig) => {
    setEditing(record)
    setError('')
  }

  return (
    <div className="mx-auto max-w-5xl space-y-6 p-6">
      <PageHeading icon={Plug} title="Integrations" text="Connect external systems the agent can query and sync.">
          <Button variant="outline" disabled={loading} onClick={reload}>
            <RefreshCw className={`size-4 ${loading ? 'animate-spin' : ''}`} aria-hidden />
            Refresh
          </Button>
          <Button variant="outline" onClick={() => navigate(`/?q=${encodeURIComponent(ASK_QUESTION)}`)}>
            Ask Halvex
          </Button>
          <Button onClick={() => openEditor(newIntegration())}>
            <Plus className="size-4" aria-hidden />
            New integration
          </Button>
      </PageHeading>
      {error && (
        <div role="alert" className="flex items-start gap-2 rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900">
          <TriangleAlert className="mt-0.5 size-4 shrink-0" aria-hidden />
          <span>{error}</span>
        </div>
      )}
      {editing && (
        <IntegrationEditor
          record={editing}
          existing={existing}
          saving={saving}
          onChange={setEditing}
          onSave={() => void save()}
          onClose={() => setEditing(null)}
        />
      )}
      {loading && <p className="text-sm text-muted-foreground">Loading integrations...</p>}
      {state.list.map((record) => (
        <IntegrationCard
          key={record.id}
          record={record}
          busy={actions.busyOf(record.id)}
          result={actions.resultOf(record.id)}
          onAction={(action) => void actions.run(record, action)}
          onEdit={() => openEditor(record)}
          onToggle={() => void toggle(record)}
          onDelete={() => void remove(record)}
        />
      ))}
      {!loading && state.list.length === 0 && !editing && (
        <p className="text-sm text-muted-foreground">
          No integrations configured yet. Create one to let the agent query external systems.
        </p>
      )}
      <footer className="flex items-center gap-2 text-xs text-muted-foreground">
        <Lock className="size-3.5" aria-hidden />
        Credentials are stored in your workspace settings and used server-side by sync jobs.
      </footer>
    </div>
  )
}
