// Provisional: replaced by the data modules once they are merged.
export type StagingIntent = 'data' | 'knowledge'

export function hasSaveIntent(_text: string): boolean {
  return false
}

export async function buildAttachmentContext(files: File[], _options: { allowUpload: boolean }): Promise<{ context: string; uploadFiles: File[] }> {
  return { context: '', uploadFiles: files }
}
