import { RefreshCw } from 'lucide-react'
import { useCallback, useEffect, useRef, useState } from 'react'
import { ActionLogSection } from './ActionLogSection'
import { AgentSection } from './AgentSection'
import { DiagnosticsSection } from './DiagnosticsSection'
import { KnowledgeKeysSection } from './KnowledgeKeysSection'
import { NotificationsSection } from './NotificationsSection'
import { PlanSection } from './PlanSection'
import { ProfileSection } from './ProfileSection'
import { SettingsBanner } from './SettingsBanner'
import { loadSettingsSnapshot, type SettingsSnapshot } from './settings-load'
import { errorText, failure, type Banner } from './settings-rules'
import { WorkspaceSection } from './WorkspaceSection'

/** Account, workspace, notifications, agent settings, keys, diagnostics and the action log in one page. */
export function SettingsPage() {
  const [snapshot, setSnapshot] = useState<SettingsSnapshot | null>(null)
  const [loads, setLoads] = useState(0)
  const [loading, setLoading] = useState(true)
  const [banner, setBanner] = useState<Banner | null>(null)
  const mounted = useRef(true)

  // Runs the load sequence; the caller has already set the loading state. A sequence that ends after
  // the page was left is dropped.
  const request = useCallback(
    () =>
      loadSettingsSnapshot()
        .then((loaded) => {
          if (!mounted.current) return
          setSnapshot(loaded)
          setLoads((count) => count + 1)
        })
        .catch((error: unknown) => {
          if (mounted.current) setBanner(failure(errorText(error, 'Failed to load settings')))
        })
        .finally(() => {
          if (mounted.current) setLoading(false)
        }),
    [],
  )

  useEffect(() => {
    mounted.current = true
    void request()
    return () => {
      mounted.current = false
    }
  }, [request])

  const load = () => {
    setLoading(true)
    setBanner(null)
    void request()
  }

  return (
    <div className="mx-auto flex max-w-4xl flex-col gap-6 p-6">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold tracking-tight">Settings</h1>
          <p className="mt-1 text-sm text-muted-foreground">Account, workspace, agent keys and diagnostics.</p>
        </div>
        <button
          type="button"
          disabled={loading}
          onClick={load}
          className="inline-flex items-center gap-2 rounded-md border border-border px-3 py-1.5 text-sm font-medium hover:bg-accent disabled:opacity-50"
        >
          <RefreshCw aria-hidden="true" className={`size-4 ${loading ? 'animate-spin' : ''}`} />
          Reload
        </button>
      </header>
      <SettingsBanner banner={banner} />
      {loading && <p className="text-sm text-muted-foreground">Loading settings...</p>}
      {!loading && snapshot && (
        // A reload remounts the sections so that their forms start from what was read.
        <div key={loads} className="flex flex-col gap-6">
          <ProfileSection email={snapshot.email} displayName={snapshot.displayName} onBanner={setBanner} />
          <PlanSection usage={snapshot.usage} />
          <WorkspaceSection
            organisationId={snapshot.organisationId}
            workspaceName={snapshot.workspaceName}
            businessContext={snapshot.businessContext}
            onBanner={setBanner}
          />
          <NotificationsSection
            userId={snapshot.userId}
            organisationId={snapshot.organisationId}
            email={snapshot.email}
            preferences={snapshot.notifications}
            channels={snapshot.channels}
            onBanner={setBanner}
          />
          <AgentSection
            userId={snapshot.userId}
            organisationId={snapshot.organisationId}
            preferences={snapshot.agentPreferences}
            maxIterations={snapshot.maxIterations}
            feedEnabled={snapshot.feedEnabled}
            modelStatus={snapshot.modelStatus}
            keepOnThisMachine={snapshot.keepOnThisMachine}
            onBanner={setBanner}
          />
          <KnowledgeKeysSection keys={snapshot.knowledgeKeys} />
          <DiagnosticsSection />
          <ActionLogSection entries={snapshot.audit} onBanner={setBanner} />
        </div>
      )}
    </div>
  )
}
