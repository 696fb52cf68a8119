import { useCallback, useRef, useState } from 'react'
import { errorMessage } from '../core/error-message'
import { getAccountIdentity } from '../core/identity'
import { deleteSourceQuestion } from './data-page-rules'
import { deleteDataset, previewDataset, type DatasetPreview } from './datasets-api'
import { profileInBackground } from './file-rows-client'
import type { ImportProgress } from './import-progress'
import type { DataSource } from './integration-types'
import { importWholeFile, PARTIAL_IMPORT_NOTE } from './whole-file-import'

async function organisationOf(): Promise<string> {
  const identity = await getAccountIdentity()
  if (!identity?.organisationId) throw new Error('Your workspace is not ready yet. Finish onboarding first.')
  return identity.organisationId
}

/** An open preview: loading, loaded or failed. */
export interface OpenPreview {
  sourceId: string
  preview?: DatasetPreview
  error?: string
}

/**
 * The Data page's actions on one source: preview its first rows, delete it after a confirmation,
 * replace it with a new file (imported whole, with progress and Cancel). `onChanged` reloads the
 * page's list after a change.
 */
export function useSourceActions(onChanged: () => void) {
  const [preview, setPreview] = useState<OpenPreview | null>(null)
  const [notice, setNotice] = useState<{ text: string; error?: boolean } | null>(null)
  const [progress, setProgress] = useState<ImportProgress | null>(null)
  const [busyId, setBusyId] = useState('')
  const running = useRef<AbortController | null>(null)
  const shownPreview = useRef('')

  const togglePreview = useCallback(async (source: DataSource) => {
    if (shownPreview.current === source.id) {
      shownPreview.current = ''
      setPreview(null)
      return
    }
    shownPreview.current = source.id
    setPreview({ sourceId: source.id })
    try {
      const loaded = await previewDataset(await organisationOf(), source.integrationId)
      if (shownPreview.current === source.id) setPreview({ sourceId: source.id, preview: loaded })
    } catch (error) {
      if (shownPreview.current === source.id) setPreview({ sourceId: source.id, error: errorMessage(error, 'Could not load the preview') })
    }
  }, [])

  const remove = useCallback(
    async (source: DataSource) => {
      if (!window.confirm(deleteSourceQuestion(source))) return
      setBusyId(source.id)
      try {
        const rows = await deleteDataset(await organisationOf(), source.integrationId)
        setNotice({ text: `Deleted ${source.name} (${rows.toLocaleString()} rows).` })
        if (shownPreview.current === source.id) setPreview(null)
        onChanged()
      } catch (error) {
        setNotice({ text: errorMessage(error, `Could not delete ${source.name}`), error: true })
      } finally {
        setBusyId('')
      }
    },
    [onChanged],
  )

  const replace = useCallback(
    async (source: DataSource, file: File) => {
      if (running.current) return
      const controller = new AbortController()
      running.current = controller
      setBusyId(source.id)
      setNotice(null)
      try {
        const profile = await profileInBackground(file)
        const result = await importWholeFile(file, profile, {
          aiFeed: source.aiFeedEnabled,
          pushToKnowledge: false,
          replaceId: source.integrationId,
          signal: controller.signal,
          onProgress: setProgress,
        })
        setNotice({
          text: result.partial
            ? `Imported ${file.name} beside ${source.name}. ${PARTIAL_IMPORT_NOTE}.`
            : `Replaced ${source.name} with ${file.name}: ${result.rowCount.toLocaleString()} rows.`,
        })
        onChanged()
      } catch (error) {
        setNotice({ text: errorMessage(error, `Could not replace ${source.name}`), error: true })
      } finally {
        running.current = null
        setProgress(null)
        setBusyId('')
      }
    },
    [onChanged],
  )

  const cancel = useCallback(() => running.current?.abort(), [])

  return { preview, notice, progress, busyId, togglePreview, remove, replace, cancel }
}
