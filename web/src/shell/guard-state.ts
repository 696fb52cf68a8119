import type { Location } from 'react-router'

/** What the route guard found out about the visitor. */
export type GuardState = 'loading' | 'guest' | 'no-org' | 'authed'

export interface GuardRedirect {
  to: '/auth' | '/onboarding'
  /** Navigation state handed to the target; guests carry the location they asked for. */
  state?: { from: Location }
}

/**
 * Where the guard sends the visitor, or null when it renders (nothing while loading, the guarded
 * pages once authed). Redirects always replace the history entry of the guarded location.
 */
export function guardRedirect(state: GuardState, requested: Location): GuardRedirect | null {
  switch (state) {
    case 'guest':
      return { to: '/auth', state: { from: requested } }
    case 'no-org':
      return { to: '/onboarding' }
    default:
      return null
  }
}
