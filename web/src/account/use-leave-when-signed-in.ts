import { useEffect } from 'react'
import { useNavigate } from 'react-router'
import { appwriteAccount } from '../core/appwrite'

/** Sends a visitor who already has a session on to the chat, replacing this page's history entry. */
export function useLeaveWhenSignedIn(): void {
  const navigate = useNavigate()
  useEffect(() => {
    let mounted = true
    appwriteAccount.get().then(
      () => {
        if (mounted) void navigate('/', { replace: true })
      },
      () => undefined,
    )
    return () => {
      mounted = false
    }
  }, [navigate])
}
