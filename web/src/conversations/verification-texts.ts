/** Shown when a message is sent, or a decision answered, before a web deployment's human check was passed. */
export const VERIFY_FIRST_TEXT = "Complete the \"Verify you're human\" check below before sending a message."
