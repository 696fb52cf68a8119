import { getSetting } from '../core/api'
import { getCurrentUserId, getOrganisationId } from '../core/identity'
import { listDataSources } from '../data/data-sources'
import { firstText, isRecord } from './json-fields'
import { personalSuggestions } from './personal-suggestions'

/** What the empty chat knows about the user's business. */
export interface PersonalContext {
  companyName?: string
  suggestions: readonly string[]
  /** The workspace's source names and structured flags, for the decision service. */
  dataSources: readonly ChatDataSource[]
}

/** A data source of the workspace as the suggestions and the decision service use it. */
export interface ChatDataSource {
  name?: string
  structured?: boolean
}

async function readWorkspaceContext(): Promise<unknown> {
  try {
    const organisationId = await getOrganisationId(await getCurrentUserId())
    return organisationId ? await getSetting<unknown>('workspace_context', { organisationId }, null) : null
  } catch {
    return null
  }
}

/**
 * The company name, source list and suggestions of the user's workspace, from its stored
 * business context and its data sources, read at the same time. Failed reads leave the defaults.
 */
export async function loadPersonalContext(): Promise<PersonalContext> {
  const [workspace, sources] = await Promise.all([readWorkspaceContext(), listDataSources()])
  const fields = isRecord(workspace) ? workspace : {}
  const companyName = firstText(fields.companyName)
  const dataSources = sources.map(({ name, structured }) => ({ name, structured }))
  return {
    ...(companyName ? { companyName } : {}),
    suggestions: personalSuggestions(dataSources, firstText(fields.description)),
    dataSources,
  }
}
