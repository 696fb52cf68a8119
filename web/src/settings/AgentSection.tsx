import { useState } from 'react'
import { setSetting } from '../core/api'
import { Button } from '../ui/Button'
import { Spinner } from '../ui/Spinner'
import { Switch } from '../ui/Switch'
import { LearnedWordsBlock } from './LearnedWordsBlock'
import { ModelPlannerBlock } from './ModelPlannerBlock'
import type { AnalystModelStatus } from './model-status'
import { SettingsSection } from './SettingsSection'
import type { AgentPreferences } from './settings-load'
import { errorText, failure, ok, stepsFromInput, stepsToSave, type Banner } from './settings-rules'
import { HINT, INPUT, LABEL } from './settings-styles'

interface AgentSectionProps {
  userId: string
  organisationId?: string
  preferences: AgentPreferences
  maxIterations: number
  feedEnabled: boolean
  modelStatus: AnalystModelStatus | null
  keepOnThisMachine: boolean
  onBanner: (banner: Banner | null) => void
}

export function AgentSection({ userId, organisationId, preferences, maxIterations, feedEnabled, modelStatus, keepOnThisMachine, onBanner }: AgentSectionProps) {
  const [agent, setAgent] = useState(preferences)
  const [steps, setSteps] = useState(maxIterations)
  const [feed, setFeed] = useState(feedEnabled)
  const [keepLocal, setKeepLocal] = useState(keepOnThisMachine)
  const [saving, setSaving] = useState(false)

  const save = async () => {
    if (!userId) return
    setSaving(true)
    onBanner(null)
    try {
      await setSetting('agent_preferences', agent, { userId })
      if (organisationId) {
        const saved = stepsToSave(steps)
        await setSetting('agent_settings', { maxIterations: saved }, { organisationId })
        await setSetting('ai_feed_enabled', feed, { organisationId })
        await setSetting('keep_on_this_machine', keepLocal, { organisationId })
        setSteps(saved)
      }
      onBanner(ok('Agent and AI Feed settings saved.'))
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not save agent settings')))
    } finally {
      setSaving(false)
    }
  }

  return (
    <SettingsSection title="Agent & AI Feed">
      <label className={LABEL}>
        Default chat mode
        <select
          className={`${INPUT} mt-1.5`}
          value={agent.defaultMode}
          onChange={(event) => setAgent({ ...agent, defaultMode: event.target.value === 'chat' ? 'chat' : 'agent' })}
        >
          <option value="agent">Agent — multi-step investigation</option>
          <option value="chat">Chat — single-pass answer</option>
        </select>
      </label>
      <p className={HINT}>Token usage and response time are always shown under agent answers.</p>
      <label className={LABEL}>
        Maximum investigation steps
        <input
          type="number"
          min={1}
          max={12}
          className={`${INPUT} mt-1.5`}
          disabled={!organisationId}
          value={steps}
          onChange={(event) => setSteps(stepsFromInput(event.target.value))}
        />
      </label>
      <p className={HINT}>How many tool/reasoning loops the agent may run per turn (1–12). Higher values allow deeper investigations but use more tokens.</p>
      <div className="flex items-start gap-3">
        <Switch label="Daily AI Feed refresh" checked={feed} disabled={!organisationId} onChange={setFeed} />
        <div>
          <p className="text-sm font-medium">Daily AI Feed refresh</p>
          <p className={HINT}>When off, automated daily generation stops for this workspace. The manual Generate button in AI Feed still works.</p>
        </div>
      </div>
      <ModelPlannerBlock status={modelStatus} keepOnThisMachine={keepLocal} disabled={!organisationId} onChange={setKeepLocal} />
      <Button size="sm" disabled={saving || !userId} onClick={() => void save()}>
        {saving && <Spinner />}
        Save agent settings
      </Button>
      {!organisationId && <p className={HINT}>Workspace-scoped settings (steps, AI Feed, keeping everything on this machine) require a linked workspace.</p>}
      <LearnedWordsBlock organisationId={organisationId} onBanner={onBanner} />
    </SettingsSection>
  )
}
