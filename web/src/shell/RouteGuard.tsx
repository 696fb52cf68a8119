import { useEffect, useState } from 'react'
import { Navigate, Outlet, useLocation } from 'react-router'
import { lookupGuardState } from './guard-lookup'
import { guardRedirect, type GuardState } from './guard-state'

/**
 * Gate of the signed-in pages. It looks the visitor up once per mount (moving between guarded pages
 * keeps it mounted): guests go to sign-in, users without an organisation to onboarding, both
 * replacing the history entry; everyone else sees the guarded pages.
 */
export function RouteGuard() {
  const location = useLocation()
  const [state, setState] = useState<GuardState>('loading')

  useEffect(() => {
    let mounted = true
    void lookupGuardState().then((found) => {
      if (mounted) setState(found)
    })
    return () => {
      mounted = false
    }
  }, [])

  const redirect = guardRedirect(state, location)
  if (redirect) return <Navigate to={redirect.to} replace state={redirect.state} />
  return state === 'authed' ? <Outlet /> : null
}
