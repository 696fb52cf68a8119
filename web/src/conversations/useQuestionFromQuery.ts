import { useEffect, useRef } from 'react'
import { useNavigate, useSearchParams } from 'react-router'
import { useLatest } from './use-latest'

/**
 * Sends the question another page handed over in the `q` query parameter, once per page
 * instance, then drops the query from the location.
 */
export function useQuestionFromQuery(send: (text: string) => void, conversationPath: string): void {
  const [params] = useSearchParams()
  const navigate = useNavigate()
  const handledRef = useRef(false)
  const latest = useLatest({ send, conversationPath })

  useEffect(() => {
    if (handledRef.current) return
    const question = params.get('q')?.trim()
    if (!question) return
    handledRef.current = true
    latest.current.send(question)
    navigate(latest.current.conversationPath, { replace: true })
  }, [params, latest, navigate])
}
