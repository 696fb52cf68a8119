import { useEffect, useRef } from 'react'
import { useNavigate, useSearchParams } from 'react-router'
import { useLatest } from './use-latest'

/**
 * Sends the question another page handed over in the `q` query parameter, once per page
 * instance, then drops the query from the location. Files handed over with it (`takeFiles`, with
 * the question and the `intent` parameter) are taken instead, and the question is not sent.
 */
export function useQuestionFromQuery(
  send: (text: string) => void,
  conversationPath: string,
  takeFiles: (question: string, intent: string) => boolean = () => false,
): void {
  const [params] = useSearchParams()
  const navigate = useNavigate()
  const handledRef = useRef(false)
  const latest = useLatest({ send, conversationPath, takeFiles })

  useEffect(() => {
    if (handledRef.current || params.size === 0) return
    const question = params.get('q')?.trim() ?? ''
    if (latest.current.takeFiles(question, params.get('intent') ?? '')) {
      handledRef.current = true
      navigate(latest.current.conversationPath, { replace: true })
      return
    }
    if (!question) return
    handledRef.current = true
    latest.current.send(question)
    navigate(latest.current.conversationPath, { replace: true })
  }, [params, latest, navigate])
}
