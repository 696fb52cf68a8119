/** Words that ask the agent to act rather than answer; in agent mode they pass the decision gate. */
export const ACTION_VERB_PATTERN =
  /\b(?:import|ingest|save|store|upload|delete|remove|update|edit|rename|change|create|add|insert|write|send|post|publish|schedule|sync|connect|disconnect|run|generate|build|refresh|move|merge|convert|export|download)\b/i
