import type { DatasetProfile } from './dataset-profile'
import { existingFileSources, type ExistingSource } from './existing-sources'
import { profileInBackground } from './file-rows-client'
import { isImportableFileName } from './file-kinds'
import type { ImportProgress } from './import-progress'
import { agentPrompt } from '../conversations/agent-prompts'

/** One file waiting in the staging card. */
export interface StagedFile {
  file: File
  profile?: DatasetProfile
  error?: string
  /** A file source of the same name already in the workspace. */
  existing?: ExistingSource
}

/** The files the user is deciding about, with their three choices. */
export interface StagedImport {
  files: StagedFile[]
  /** Asked once the import is done; may be empty. */
  question: string
  analytics: boolean
  knowledge: boolean
  feed: boolean
  busy: boolean
  error: string
  /** Where the running import of a file stands. */
  progress?: ImportProgress
}

/** "knowledge" from the Knowledge page; "data" otherwise. */
export type StagingIntent = 'data' | 'knowledge'

/** A new staged import, before profiling: spreadsheets start as analytics, other files as knowledge. */
export function createStagedImport(files: readonly File[], question = '', intent: StagingIntent = 'data'): StagedImport {
  const spreadsheets = files.some((file) => isImportableFileName(file.name))
  return {
    files: files.map((file) => ({ file })),
    question,
    analytics: intent === 'knowledge' ? false : spreadsheets,
    knowledge: intent === 'knowledge' ? true : !spreadsheets,
    feed: false,
    busy: false,
    error: '',
  }
}

/**
 * Profiles the spreadsheets among the files concurrently (other files stay without a profile) and
 * marks each profiled file whose source name the workspace already has.
 */
export async function profileStagedFiles(files: readonly StagedFile[]): Promise<StagedFile[]> {
  const profiled = await Promise.all(
    files.map(async (staged): Promise<StagedFile> => {
      if (!isImportableFileName(staged.file.name)) return staged
      try {
        return { file: staged.file, profile: await profileInBackground(staged.file) }
      } catch (error) {
        return { file: staged.file, error: error instanceof Error && error.message ? error.message : 'Could not read this file' }
      }
    }),
  )
  const existing = await existingFileSources(profiled.flatMap((entry) => (entry.profile ? [entry.profile.sourceName] : [])))
  return profiled.map((entry) => {
    const source = entry.profile && existing.get(entry.profile.sourceName)
    return source ? { ...entry, existing: source } : entry
  })
}

/** The staged import with its profiled files: analytics only with a profile, knowledge when none was profiled. */
export function withProfiledFiles(staged: StagedImport, files: StagedFile[]): StagedImport {
  const profiled = files.some((entry) => entry.profile)
  return { ...staged, files, analytics: staged.analytics && profiled, knowledge: staged.knowledge || !profiled }
}

/** Drops one file; nothing is left when it was the last one. */
export function withoutStagedFile(staged: StagedImport, index: number): StagedImport | null {
  const files = staged.files.filter((_, at) => at !== index)
  if (files.length === 0) return null
  return { ...staged, files, analytics: staged.analytics && files.some((entry) => entry.profile) }
}

/** The files with a source of the same name, when they go to analytics: the choice between replacing and keeping both. */
export function replaceableFiles(staged: StagedImport): StagedFile[] {
  return staged.analytics ? staged.files.filter((entry) => entry.profile && entry.existing) : []
}

/** The staging card's title. */
export function stagingTitle(count: number): string {
  return `Add ${count === 1 ? 'this file' : `${count} files`} to your workspace`
}

/** The question asked when the user asks about staged files without saving them and gave none. */
export const ASK_WITHOUT_SAVING_TEXT = agentPrompt('staging.ask-without-saving')
