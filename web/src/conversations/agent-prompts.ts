import prompts from './agent-prompts.json'

/** Every prompt the Web UI sends on the user's behalf, by name; `{placeholder}` marks a value filled in when sent. */
export type AgentPromptId = keyof typeof prompts

export const AGENT_PROMPTS: Readonly<Record<AgentPromptId, string>> = prompts

/**
 * The prompt with each `{name}` replaced by its value, taken literally (no pattern characters);
 * a placeholder without a value is an error, so a prompt never goes out with a hole in it.
 */
export function agentPrompt(id: AgentPromptId, values: Readonly<Record<string, string>> = {}): string {
  return AGENT_PROMPTS[id].replace(/\{(\w+)\}/g, (_, name: string) => {
    const value = values[name]
    if (value === undefined) throw new Error(`The prompt ${id} needs a value for {${name}}`)
    return value
  })
}
