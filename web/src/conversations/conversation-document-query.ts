import { Query } from 'appwrite'

/** The sources a filter names: none for "all", "*" or an empty filter. */
export function filterSources(filter?: string): string[] {
  if (!filter || filter === 'all' || filter === '*') return []
  return filter
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '')
}

/**
 * Query string of the user's conversation documents, newest first: repeated "queries[]"
 * parameters, each an Appwrite query in its JSON form.
 */
export function conversationDocumentQuery(userId: string, filter?: string): string {
  const sources = filterSources(filter)
  const queries = [
    Query.equal('userId', userId),
    ...(sources.length === 1 ? [Query.equal('source', sources[0])] : []),
    ...(sources.length > 1 ? [Query.equal('source', sources)] : []),
    Query.orderDesc('updatedAt'),
    Query.limit(500),
  ]
  return queries.map((query) => `queries[]=${encodeURIComponent(query)}`).join('&')
}
