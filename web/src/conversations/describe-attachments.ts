import { profileInBackground } from '../data/file-rows-client'
import { describeAttachmentsWith } from './attachment-descriptors'
import type { AttachmentDescriptor } from './decision-types'

/** Describes attached files for the decision service; spreadsheets are profiled on the client, off the page's thread. */
export function describeAttachments(files: readonly File[]): Promise<AttachmentDescriptor[]> {
  return describeAttachmentsWith(files, profileInBackground)
}
