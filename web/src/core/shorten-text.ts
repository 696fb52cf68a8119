/**
 * `text` when it has at most `limit` characters (code points, so no surrogate pair is split), else
 * its first `limit - 1` characters without trailing spaces, then "…". Reads only the start of a long
 * text.
 */
export function shortenText(text: string, limit: number): string {
  // limit + 1 characters take at most 2 (limit + 1) code units: enough to tell whether there are more.
  const characters = Array.from(text.slice(0, (limit + 1) * 2))
  if (characters.length <= limit) return text
  return `${characters.slice(0, limit - 1).join('').trimEnd()}…`
}
