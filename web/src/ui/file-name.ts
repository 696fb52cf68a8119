/** A file name from a title: lower case, every run of other characters than a–z and 0–9 as "-", trimmed of "-". */
export function fileNameFromTitle(title: string, fallback: string, extension: string): string {
  const slug = title
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '')
  return `${slug || fallback}.${extension}`
}
