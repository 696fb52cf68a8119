import { CircleAlert, CircleCheck, RefreshCw } from 'lucide-react'
import { useState } from 'react'
import { API_URL, apiGet } from '../core/api'
import { BUILD_TIME } from '../core/settings'
import { Button } from '../ui/Button'
import { SettingsSection } from './SettingsSection'
import { connectionFailureText } from './settings-rules'

interface ConnectionResult {
  ok: boolean
  text: string
  at: string
}

export function DiagnosticsSection() {
  const [testing, setTesting] = useState(false)
  const [result, setResult] = useState<ConnectionResult | null>(null)

  const test = async () => {
    setTesting(true)
    setResult(null)
    try {
      await apiGet('/ai/chat/conversations')
      setResult({ ok: true, text: 'API reachable and authenticated. Chat, integrations and reports can use it.', at: new Date().toLocaleTimeString() })
    } catch (error) {
      setResult({ ok: false, text: connectionFailureText(error), at: new Date().toLocaleTimeString() })
    } finally {
      setTesting(false)
    }
  }

  const Icon = result?.ok ? CircleCheck : CircleAlert
  return (
    <SettingsSection title="Diagnostics">
      <div className="space-y-1 text-sm">
        <p>API base: {API_URL}</p>
        <p>Frontend build: {new Date(BUILD_TIME).toLocaleString()}</p>
      </div>
      <Button size="sm" variant="outline" disabled={testing} onClick={() => void test()}>
        <RefreshCw aria-hidden="true" className={`size-4 ${testing ? 'animate-spin' : ''}`} />
        Test API connection
      </Button>
      {result && (
        <div data-testid="connection-result" className={`flex items-start gap-2 text-sm ${result.ok ? 'text-green-700' : 'text-red-700'}`}>
          <Icon aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
          <span>
            {result.text} <span className="text-xs text-muted-foreground">({result.at})</span>
          </span>
        </div>
      )}
    </SettingsSection>
  )
}
