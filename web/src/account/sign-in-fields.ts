import { Building2, Lock, Mail, User, type LucideIcon } from 'lucide-react'
import { PASSWORD_RULE_TEXT } from './account-form-errors'
import type { SignInFields, SignInMode } from './sign-in-flow'

interface SignInFieldSpec {
  name: keyof SignInFields
  label: string
  icon: LucideIcon
  type: 'text' | 'email' | 'password'
  required?: boolean
  placeholder?: string
  autoComplete: string
  /** Shown in create mode only. */
  createOnly?: boolean
  /** A rule shown under the field. */
  hint?: string
}

/** The form's fields, in order. */
const SIGN_IN_FIELDS: readonly SignInFieldSpec[] = [
  { name: 'name', label: 'Name', icon: User, type: 'text', placeholder: 'Your name', autoComplete: 'name', createOnly: true },
  {
    name: 'organisation',
    label: 'Organisation / client',
    icon: Building2,
    type: 'text',
    placeholder: 'Acme Corp',
    autoComplete: 'organization',
    createOnly: true,
  },
  { name: 'email', label: 'Email', icon: Mail, type: 'email', required: true, placeholder: 'you@company.com', autoComplete: 'email' },
  { name: 'password', label: 'Password', icon: Lock, type: 'password', required: true, autoComplete: 'current-password' },
]

/**
 * The fields a mode shows; a new account's password is marked as new for password managers and
 * states its rule.
 */
export function signInFieldsFor(mode: SignInMode): SignInFieldSpec[] {
  return SIGN_IN_FIELDS.filter((field) => mode === 'create' || !field.createOnly).map((field) =>
    mode === 'create' && field.name === 'password' ? { ...field, autoComplete: 'new-password', hint: PASSWORD_RULE_TEXT } : field,
  )
}
