import { describe, expect, it } from 'vitest'
import { registrationBody, type SignInFields } from './sign-in-flow'

const base: SignInFields = { name: '', email: 'ada@example.test', password: 'secret-pass', organisation: '' }

describe('registrationBody', () => {
  it.each<[string, Partial<SignInFields>, string, string]>([
    ['no name, no organisation', {}, 'ada@example.test', "ada@example.test's Organisation"],
    ['a name, no organisation', { name: 'Ada' }, 'Ada', "Ada's Organisation"],
    ['both given', { name: 'Ada', organisation: 'Acme' }, 'Ada', 'Acme'],
    ['untrimmed fields', { name: ' Ada ', organisation: ' Acme ' }, ' Ada ', ' Acme '],
  ])('%s', (_case, fields, name, organisationName) => {
    expect(registrationBody({ ...base, ...fields }, 'desktop')).toEqual({
      name,
      email: 'ada@example.test',
      password: 'secret-pass',
      organisationName,
      captchaToken: 'desktop',
    })
  })
})
