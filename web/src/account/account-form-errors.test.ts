import { describe, expect, it } from 'vitest'
import { createAccountErrorText, newPasswordProblem } from './account-form-errors'

describe('create-account error texts', () => {
  it.each([
    ['Invalid `password` param: Password must be between 8 and 256 characters long.', 'Choose a password of 8 to 256 characters.'],
    ['Invalid `email` param: Value must be a valid email address', 'Enter a valid e-mail address, such as you@company.com.'],
    ['Invalid `name` param: Value must be a valid string and at most 128 chars', 'Your name can be at most 128 characters long.'],
    ['Invalid `userId` param: Parameter must contain at most 36 chars.', 'One of the fields is not valid. Check the form and try again.'],
    ['An account with this e-mail address already exists. Sign in instead.', 'An account with this e-mail address already exists. Sign in instead.'],
    ['The organisation name can be at most 128 characters long.', 'The organisation name can be at most 128 characters long.'],
  ])('%s', (message, shown) => {
    expect(createAccountErrorText(message)).toBe(shown)
  })

  it.each([
    ['', false],
    ['1234567', false],
    ['12345678', true],
  ])('a new password "%s" is acceptable: %s', (password, acceptable) => {
    expect(newPasswordProblem(password) === null).toBe(acceptable)
  })
})
