import { useState } from 'react'
import { ApiError, setSetting } from '../core/api'
import { appwriteDatabases } from '../core/appwrite'
import { DATABASE_ID } from '../core/settings'
import { portalUrl } from '../shell/portal'
import { Button } from '../ui/Button'
import { SettingsSection } from './SettingsSection'
import { errorText, failure, MAX_BUSINESS_CONTEXT, ok, workspaceSaveError, type Banner } from './settings-rules'
import { HINT, INPUT, LABEL } from './settings-styles'

interface WorkspaceSectionProps {
  organisationId?: string
  workspaceName: string
  businessContext: string
  onBanner: (banner: Banner | null) => void
}

export function WorkspaceSection({ organisationId, workspaceName, businessContext, onBanner }: WorkspaceSectionProps) {
  const [name, setName] = useState(workspaceName)
  const [description, setDescription] = useState(businessContext)
  const [busy, setBusy] = useState(false)

  if (!organisationId)
    return (
      <SettingsSection title="Workspace">
        <p className="text-sm text-muted-foreground">No workspace is linked to this account.</p>
        <a href={portalUrl()} target="_blank" rel="noreferrer" className="text-sm font-medium text-primary hover:underline">
          Finish setup in the portal
        </a>
      </SettingsSection>
    )

  const run = async (work: () => Promise<string>, describeError: (error: unknown) => string) => {
    setBusy(true)
    onBanner(null)
    try {
      onBanner(ok(await work()))
    } catch (error) {
      onBanner(failure(describeError(error)))
    } finally {
      setBusy(false)
    }
  }

  const saveName = () =>
    run(async () => {
      await appwriteDatabases.updateDocument(DATABASE_ID, 'organisations', organisationId, { name: name.trim() })
      return 'Workspace updated.'
    }, workspaceSaveError)

  const saveContext = () =>
    run(
      async () => {
        const value = { companyName: name.trim(), description: description.trim(), updatedAt: new Date().toISOString() }
        await setSetting('workspace_context', value, { organisationId })
        return 'Business context saved. Halvex will use it to tailor analysis and suggestions.'
      },
      (error) => (error instanceof ApiError ? error.message : errorText(error, 'Could not save business context')),
    )

  return (
    <SettingsSection title="Workspace">
      <label className={LABEL}>
        Workspace name
        <input className={`${INPUT} mt-1.5`} value={name} onChange={(event) => setName(event.target.value)} />
      </label>
      <p className={HINT}>ID: {organisationId}</p>
      <Button size="sm" disabled={busy || name.trim() === ''} onClick={() => void saveName()}>
        Save workspace
      </Button>
      <label className={LABEL}>
        What does your business do?
        <textarea
          className={`${INPUT} mt-1.5`}
          rows={4}
          maxLength={MAX_BUSINESS_CONTEXT}
          placeholder="Describe your products/services, customers, key operations, and what you want Halvex to monitor."
          value={description}
          onChange={(event) => setDescription(event.target.value.slice(0, MAX_BUSINESS_CONTEXT))}
        />
      </label>
      <p className={HINT}>Used as background for relevant prompts and analysis; it is not treated as evidence for factual answers.</p>
      <Button size="sm" disabled={busy} onClick={() => void saveContext()}>
        Save business context
      </Button>
    </SettingsSection>
  )
}
