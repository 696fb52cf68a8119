import { Lock, Plug, Plus, RefreshCw, TriangleAlert } from 'lucide-react'
import { useCallback, useState } from 'react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { IntegrationCard } from './IntegrationCard'
import { IntegrationEditor } from './IntegrationEditor'
import { recordToSave, upsertIntegration } from './integration-actions'
import { newIntegration } from './integration-config'
import type { IntegrationConfig } from './integration-types'
import { loadIntegrations, recordIntegrationAudit, storeIntegrations, type IntegrationsState } from './integrations-api'
import { errorMessage } from '../core/error-message'
import { usePageLoad } from './page-load'
import { PageHeading } from './PageHeading'
import { useIntegrationActions } from './useIntegrationActions'
import { agentPrompt } from '../conversations/agent-prompts'

const ASK_QUESTION = agentPrompt('integrations.ask-halvex')

/** The workspace's connected systems: list, editor and the server-side test, fetch and sync. */
export function IntegrationsPage() {
  const navigate = useNavigate()
  const [state, setState] = useState<IntegrationsState>({ userId: '', list: [] })
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const [editing, setEditing] = useState<IntegrationConfig | null>(null)

  const { loading, reload } = usePageLoad(
    useCallback(() => loadIntegrations().then(setState), []),
    'Failed to load integrations',
    setError,
  )

  const store = async (list: IntegrationConfig[]) => {
    await storeIntegrations(state, list)
    setState((current) => ({ ...current, list }))
  }
  const actions = useIntegrationActions({
    state,
    storeRecord: (record) => store(upsertIntegration(state.list, record)),
    clearError: () => setError(''),
  })

  const existing = editing !== null && state.list.some((entry) => entry.id === editing.id)

  const save = async () => {
    if (!editing) return
    if (!(editing.name ?? '').trim()) {
      setError('Give the integration a name before saving.')
      return
    }
    setError('')
    setSaving(true)
    try {
      const record = recordToSave(editing)
      await store(upsertIntegration(state.list, record))
      await recordIntegrationAudit(
        existing ? 'integration.config_update' : 'integration.config_save',
        record.name,
        'Integration configuration saved from the agent',
      )
      setEditing(null)
    } catch (saveError) {
      setError(errorMessage(saveError, 'Failed to save the integration'))
    } finally {
      setSaving(false)
    }
  }

  const toggle = async (record: IntegrationConfig) => {
    setError('')
    const wasEnabled = record.enabled !== false
    try {
      await store(state.list.map((entry) => (entry.id === record.id ? { ...entry, enabled: !wasEnabled } : entry)))
      await recordIntegrationAudit(
        wasEnabled ? 'integration.disable' : 'integration.enable',
        record.name,
        wasEnabled ? 'Integration disabled' : 'Integration enabled',
      )
    } catch (toggleError) {
      setError(errorMessage(toggleError, 'Failed to update the integration'))
    }
  }

  const remove = async (record: IntegrationConfig) => {
    if (!window.confirm(`Delete "${record.name}"? This removes its configuration from your workspace.`)) return
    setError('')
    try {
      await store(state.list.filter((entry) => entry.id !== record.id))
      await recordIntegrationAudit('integration.config_delete', record.name, 'Integration configuration removed')
      if (editing?.id === record.id) setEditing(null)
    } catch (deleteError) {
      setError(errorMessage(deleteError, 'Failed to delete the integration'))
    }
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
          busyAction={actions.busyActionOf(record.id)}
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
