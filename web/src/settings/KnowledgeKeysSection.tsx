import { portalUrl } from '../shell/portal'
import { SettingsSection } from './SettingsSection'
import type { KnowledgeKeys } from './settings-load'
import { maskedKey } from './settings-rules'

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-lg border border-border p-3">
      <div className="text-xs text-muted-foreground">{label}</div>
      <div className="truncate text-sm font-medium">{value}</div>
    </div>
  )
}

export function KnowledgeKeysSection({ keys }: { keys: KnowledgeKeys | null }) {
  return (
    <SettingsSection title="Agent & knowledge keys">
      {keys && (keys.datasetId || keys.apiKey) ? (
        <div className="grid grid-cols-2 gap-2 lg:grid-cols-4">
          <Tile label="Knowledge dataset" value={keys.datasetId || '—'} />
          <Tile label="API key" value={maskedKey(keys.apiKey)} />
          <Tile label="Document limit" value={keys.maxDocuments || '—'} />
          <Tile label="Agent name" value={keys.name || 'Default agent'} />
        </div>
      ) : (
        <p className="text-sm text-muted-foreground">No knowledge keys are provisioned for this account yet.</p>
      )}
      <a href={portalUrl('/ai-settings')} target="_blank" rel="noreferrer" className="text-sm font-medium text-primary hover:underline">
        Manage keys in the portal
      </a>
      <p className="text-xs text-muted-foreground">Keys are provisioned centrally and used server-side; they are never stored in this app.</p>
    </SettingsSection>
  )
}
