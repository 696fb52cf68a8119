import { useEffect, useRef, useState } from 'react'
import { settingsList, settingsUpsert } from '../core/api'
import { getAccountIdentity } from '../core/identity'
import { feedPreferenceFromValue, feedPreferenceKey } from './knowledge-rules'
import { errorMessage } from '../core/error-message'

export interface SelectedDataset {
  datasetId: string
  name: string
}

async function readPreference(dataset: SelectedDataset): Promise<boolean> {
  try {
    const identity = await getAccountIdentity()
    if (!identity?.organisationId) return true
    const [record] = await settingsList(
      { organisationId: identity.organisationId, settingKey: feedPreferenceKey(dataset.datasetId), limit: 1 },
      true,
    )
    return record ? feedPreferenceFromValue(record.setting_value) : true
  } catch {
    return true
  }
}

/**
 * Whether uploads to the selected knowledge dataset show in the AI Feed: read whenever the selection
 * changes (a late answer for an earlier selection is dropped) and saved at once on change, showing the
 * previous value again when the save fails. Values and errors are kept per dataset, so a new selection
 * starts on, without the previous one's error, until its own value arrives.
 */
export function useFeedPreference(dataset: SelectedDataset | null) {
  const [value, setValue] = useState<{ datasetId: string; enabled: boolean } | null>(null)
  const [failure, setFailure] = useState<{ datasetId: string; text: string } | null>(null)
  const [saving, setSaving] = useState(false)
  const selection = useRef(0)

  useEffect(() => {
    const current = ++selection.current
    if (!dataset) return
    void readPreference(dataset).then((enabled) => {
      if (selection.current === current) setValue({ datasetId: dataset.datasetId, enabled })
    })
  }, [dataset])

  const enabled = dataset && value?.datasetId === dataset.datasetId ? value.enabled : true
  const error = dataset && failure?.datasetId === dataset.datasetId ? failure.text : ''

  const change = async (next: boolean) => {
    if (!dataset) return
    const { datasetId } = dataset
    const previous = enabled
    // A read still under way holds the value from before this change: it is dropped.
    selection.current += 1
    setValue({ datasetId, enabled: next })
    setSaving(true)
    setFailure(null)
    try {
      const identity = await getAccountIdentity()
      if (!identity?.organisationId) throw new Error('Your workspace is not ready yet.')
      await settingsUpsert({
        organisationId: identity.organisationId,
        settingKey: feedPreferenceKey(datasetId),
        settingValue: { datasetName: dataset.name, ai_feed_enabled: next, sync_to_knowledge: true },
      })
    } catch (saveError) {
      setValue({ datasetId, enabled: previous })
      setFailure({ datasetId, text: errorMessage(saveError, 'Could not save the AI Feed preference') })
    } finally {
      setSaving(false)
    }
  }

  return { enabled, saving, error, change }
}
