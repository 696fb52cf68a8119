import { ID } from 'appwrite'
import { appwriteDatabases } from '../core/appwrite'
import { DATABASE_ID } from '../core/settings'
import type { IntegrationDataDocument } from './integration-types'

/** The first try and at most five retries. */
export const DOCUMENT_ATTEMPTS = 6
/** A rate-limited write waits this long plus up to 4,999 ms before it is tried again. */
const RATE_LIMIT_WAIT_MS = 65_000
const RATE_LIMIT_JITTER_MS = 5_000

function isRateLimit(error: unknown): boolean {
  const fields = (error ?? {}) as { code?: unknown; message?: unknown }
  return Number(fields.code) === 429 || /rate limit/i.test(String(fields.message ?? ''))
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

/**
 * Stores one record in `integration_data` under a new unique id. A rate-limited write is tried
 * again after 65 to 70 seconds, up to `attempts` tries in all; any other error, or the last
 * rate limit, is raised.
 */
export async function createDocumentWithRetry(data: IntegrationDataDocument, attempts = DOCUMENT_ATTEMPTS): Promise<void> {
  for (let attempt = 0; ; attempt += 1) {
    try {
      await appwriteDatabases.createDocument(DATABASE_ID, 'integration_data', ID.unique(), data)
      return
    } catch (error) {
      if (!isRateLimit(error) || attempt >= attempts - 1) throw error
      await wait(RATE_LIMIT_WAIT_MS + Math.floor(Math.random() * RATE_LIMIT_JITTER_MS))
    }
  }
}
