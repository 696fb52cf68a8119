/** The largest file the chat accepts (20 MB). */
export const MAX_ATTACHMENT_BYTES = 20_971_520

/** Files to attach, minus refused ones (too large) and ones already attached (same name and size). */
export function acceptAttachments(current: readonly File[], picked: readonly File[]): { attachments: File[]; refused: string | null } {
  const attachments = [...current]
  const refused: string[] = []
  for (const file of picked) {
    if (file.size > MAX_ATTACHMENT_BYTES) refused.push(`${file.name} is larger than 20 MB`)
    else if (!attachments.some((kept) => kept.name === file.name && kept.size === file.size)) attachments.push(file)
  }
  return { attachments, refused: refused.length > 0 ? refused.join(', ') : null }
}

/** "512 B", "14 KB", "3.2 MB". */
export function formatAttachmentSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1_048_576) return `${Math.round(bytes / 1024)} KB`
  return `${(bytes / 1_048_576).toFixed(1)} MB`
}

/** The files picked by name, in the order of `names`; names without a file are skipped. */
export function filesNamed(names: readonly string[], ...pools: readonly (readonly File[])[]): File[] {
  const found: File[] = []
  for (const name of names) {
    const file = pools.flat().find((candidate) => candidate.name === name)
    if (file) found.push(file)
  }
  return found
}
