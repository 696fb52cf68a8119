import { profileFile } from '../data/dataset-profile'
import { describeAttachmentsWith } from './attachment-descriptors'
import type { AttachmentDescriptor } from './decision-types'

/** Describes attached files for the decision service; spreadsheets are profiled on the client. */
export function describeAttachments(files: readonly File[]): Promise<AttachmentDescriptor[]> {
  return describeAttachmentsWith(files, profileFile)
}
