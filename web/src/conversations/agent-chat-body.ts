import type { AgentChatRequest, EncodedAttachment } from './agent-chat-types'

/**
 * The JSON body of a chat request. The member order is part of what the endpoint expects;
 * `organisationId` and `files` are left out when absent; `regenerate` is sent only when set, and
 * servers that do not know it ignore it.
 */
export function buildAgentChatBody(
  request: AgentChatRequest,
  userId: string,
  organisationId: string | undefined,
  files: EncodedAttachment[] | undefined,
): Record<string, unknown> {
  return {
    user_id: userId,
    message: request.message,
    context: request.context ?? '',
    temporary: request.temporary === true,
    conversationId: request.conversationId ?? null,
    workspaceId: request.workspaceId ?? '',
    source: request.source ?? 'chat',
    ...(organisationId !== undefined ? { organisationId } : {}),
    ...(files ? { files } : {}),
    mode: request.mode ?? 'chat',
    ...(request.regenerate ? { regenerate: true } : {}),
  }
}
