import { isRecord } from '../core/json-record'

/** Whether the service may ask a language model to plan questions, and which one where (never its key). */
export type AnalystModelStatus = { configured: false } | { configured: true; host: string; model: string }

/** GET /ai/model's reply read; null when it is not of that shape. */
export function analystModelStatusOf(reply: unknown): AnalystModelStatus | null {
  if (!isRecord(reply) || typeof reply.configured !== 'boolean') return null
  if (!reply.configured) return { configured: false }
  if (typeof reply.host !== 'string' || typeof reply.model !== 'string' || !reply.host || !reply.model) return null
  return { configured: true, host: reply.host, model: reply.model }
}

/** What the Agent settings say about the model, given the status (null: it could not be read) and the organisation's choice. */
export function analystModelText(status: AnalystModelStatus | null, keepOnThisMachine: boolean): string {
  if (!status) return 'Could not check whether a language model is configured for this service.'
  if (!status.configured) return 'No language model is configured for this service: every question is read on this machine.'
  if (keepOnThisMachine) return `${status.model} at ${status.host} is configured, but this workspace keeps everything on this machine: nothing is sent to it.`
  return (
    `Questions the analyst cannot read itself are planned by ${status.model} at ${status.host}. It receives the question, column names, ` +
    'value ranges and frequent values, never other rows; every figure is still computed here from your data.'
  )
}
