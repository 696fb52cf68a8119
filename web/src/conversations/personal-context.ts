import { getSetting } from '../core/api'
import { getCurrentUserId, getOrganisationId } from '../core/identity'
import { firstText, isRecord } from './json-fields'
import { personalSuggestions } from './personal-suggestions'

/** What the empty chat knows about the user's business. */
export interface PersonalContext {
  companyName?: string
  suggestions: readonly string[]
}

/** A data source of the workspace as the suggestions and the decision service use it. */
export interface ChatDataSource {
  name?: string
  structured?: boolean
}

/**
 * The company name and suggestions of the user's workspace, from its stored business context
 * and the given data sources. Failed reads leave the defaults.
 */
export async function loadPersonalContext(dataSources: readonly ChatDataSource[] = []): Promise<PersonalContext> {
  let workspace: unknown = null
  try {
    const organisationId = await getOrganisationId(await getCurrentUserId())
    if (organisationId) workspace = await getSetting<unknown>('workspace_context', { organisationId }, null)
  } catch {
    workspace = null
  }
  const fields = isRecord(workspace) ? workspace : {}
  const companyName = firstText(fields.companyName)
  return {
    ...(companyName ? { companyName } : {}),
    suggestions: personalSuggestions(dataSources, firstText(fields.description)),
  }
}
