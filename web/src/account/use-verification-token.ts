import { useCallback, useState } from 'react'

export interface VerificationToken {
  /** The token the verification widget reported last, or null. */
  token: string | null
  setToken: (token: string | null) => void
  /** Key of the widget instance; a new value replaces the widget by a fresh one. */
  generation: number
  /** Drops the token and asks for a fresh check (inside the desktop host it passes at once). */
  reset: () => void
}

export function useVerificationToken(): VerificationToken {
  const [token, setToken] = useState<string | null>(null)
  const [generation, setGeneration] = useState(0)
  const reset = useCallback(() => {
    setToken(null)
    setGeneration((current) => current + 1)
  }, [])
  return { token, setToken, generation, reset }
}
