import type { EncodedAttachment } from './agent-chat-types'

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : '')
    reader.onerror = () => reject(new Error(`Could not read ${file.name}`))
    reader.readAsDataURL(file)
  })
}

/** The base64 content of a data URL: everything after its first comma. */
function base64Content(dataUrl: string): string {
  const comma = dataUrl.indexOf(',')
  return comma === -1 ? dataUrl : dataUrl.slice(comma + 1)
}

/**
 * The files as the chat endpoint receives them, read concurrently and kept in the given order;
 * nothing for no files. Rejects with "Could not read <name>" when a file cannot be read.
 */
export async function encodeAttachments(files?: readonly File[] | null): Promise<EncodedAttachment[] | undefined> {
  if (!files || files.length === 0) return undefined
  return Promise.all(
    files.map(async (file) => ({
      name: file.name,
      mimeType: file.type || 'application/octet-stream',
      base64: base64Content(await readAsDataUrl(file)),
    })),
  )
}
