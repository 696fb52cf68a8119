import { Switch } from '../ui/Switch'
import { analystModelText, type AnalystModelStatus } from './model-status'
import { HINT } from './settings-styles'

interface ModelPlannerBlockProps {
  status: AnalystModelStatus | null
  keepOnThisMachine: boolean
  disabled: boolean
  onChange: (keep: boolean) => void
}

/** The language model the service may ask to plan questions, and the workspace's choice to keep everything local. */
export function ModelPlannerBlock({ status, keepOnThisMachine, disabled, onChange }: ModelPlannerBlockProps) {
  return (
    <div className="space-y-2">
      <p className="text-sm font-medium">Language model</p>
      <p className={HINT}>{analystModelText(status, keepOnThisMachine)}</p>
      <div className="flex items-start gap-3">
        <Switch label="Keep everything on this machine" checked={keepOnThisMachine} disabled={disabled} onChange={onChange} />
        <div>
          <p className="text-sm font-medium">Keep everything on this machine</p>
          <p className={HINT}>When on, nothing about this workspace's questions or data is sent to a language model, even when one is configured.</p>
        </div>
      </div>
    </div>
  )
}
