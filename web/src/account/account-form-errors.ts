/** The rule for a new account's password, shown under the field before anything is sent. */
export const PASSWORD_RULE_TEXT = 'At least 8 characters (at most 256).'
export const MIN_PASSWORD_LENGTH = 8

/** What the create-account form says about a field the server refused. */
const FIELD_ERROR_TEXTS: Record<string, string> = {
  password: 'Choose a password of 8 to 256 characters.',
  email: 'Enter a valid e-mail address, such as you@company.com.',
  name: 'Your name can be at most 128 characters long.',
}
const UNKNOWN_FIELD_TEXT = 'One of the fields is not valid. Check the form and try again.'

/** The account server's wording for a refused field: "Invalid `<name>` param: <why>". */
const PARAMETER_MESSAGE = /^Invalid `([A-Za-z]{1,64})` param\b/

/**
 * The create-account form's text for a failure message: a refused field gets our own sentence
 * instead of the server's parameter message; any other message is shown as it is.
 */
export function createAccountErrorText(message: string): string {
  const field = PARAMETER_MESSAGE.exec(message)?.[1]
  if (field === undefined) return message
  return FIELD_ERROR_TEXTS[field] ?? UNKNOWN_FIELD_TEXT
}

/** The password problem the form can see before sending, or null. */
export function newPasswordProblem(password: string): string | null {
  return password.length < MIN_PASSWORD_LENGTH ? FIELD_ERROR_TEXTS.password : null
}
