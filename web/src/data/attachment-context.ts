import { buildDatasetContext, CONTEXT_TEXT_LIMIT, limitContextText } from './dataset-context'
import { profileInBackground } from './file-rows-client'
import { isImportableFileName } from './file-kinds'
import type { UserFile } from './tabular-file'

export interface AttachmentContextOptions {
  /** Every file is sent as an attachment (the user asked to save them). */
  allowUpload?: boolean
  maxChars?: number
}

export interface AttachmentContext {
  context: string
  uploadFiles: UserFile[]
}

/**
 * Splits a message's files into profile texts for the agent and files to send as attachments:
 * spreadsheets that were not meant to be saved reach the agent only as their profile; other files,
 * spreadsheets that fail to read, and everything when uploads are allowed go as attachments.
 */
export async function buildAttachmentContext<F extends UserFile>(
  files: readonly F[],
  options: AttachmentContextOptions = {},
): Promise<{ context: string; uploadFiles: F[] }> {
  const texts: string[] = []
  const uploadFiles: F[] = []
  for (const file of files) {
    if (options.allowUpload || !isImportableFileName(file.name)) {
      uploadFiles.push(file)
      continue
    }
    try {
      texts.push(buildDatasetContext(await profileInBackground(file), { temporary: true, fileName: file.name }))
    } catch {
      uploadFiles.push(file)
    }
  }
  return { context: limitContextText(texts.join('\n\n'), options.maxChars ?? CONTEXT_TEXT_LIMIT), uploadFiles }
}
