import { useEffect, useState } from 'react'
import { useNavigate } from 'react-router'
import { appwriteAccount } from '../core/appwrite'
import { forgetSessionMarker, rememberSignedInAccount } from './signed-in-marker'

/**
 * Confirms the signed-in account when the layout mounts. Answers true once confirmed; without a
 * session the marker is dropped and the user is sent to sign-in.
 */
export function useAccountCheck(): boolean {
  const navigate = useNavigate()
  const [passed, setPassed] = useState(false)

  useEffect(() => {
    let mounted = true
    appwriteAccount.get().then(
      (account) => {
        if (!mounted) return
        rememberSignedInAccount(account.email)
        setPassed(true)
      },
      () => {
        if (!mounted) return
        forgetSessionMarker()
        void navigate('/auth')
      },
    )
    return () => {
      mounted = false
    }
  }, [navigate])

  return passed
}
