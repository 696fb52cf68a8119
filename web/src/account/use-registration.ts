import { useEffect, useRef, useState } from 'react'
import { useNavigate } from 'react-router'
import { errorMessage } from '../core/error-message'
import { humanVerificationRequired } from './human-verification'
import { sendRegistrationMessage, type CompletedRegistration } from './registration-api'
import { startRequestBody, transcriptAnswer, type TranscriptEntry } from './registration-rules'
import { startSession } from './sign-in-flow'
import { useVerificationToken } from './use-verification-token'

/** Pause between the completed registration's sign-in and opening the chat. */
export const HAND_OFF_DELAY_MS = 1200

/**
 * State and actions of the conversational registration. The agent runs the conversation; this hook
 * relays text, masks the password answer in the transcript, keeps that password in memory only until
 * the sign-in after completion, and then opens the chat.
 */
export function useRegistration() {
  const navigate = useNavigate()
  const { token, setToken, generation, reset: resetVerification } = useVerificationToken()
  const [transcript, setTranscript] = useState<TranscriptEntry[]>([])
  const [input, setInput] = useState('')
  const [registrationId, setRegistrationId] = useState('')
  const [step, setStep] = useState('greet')
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const [registration, setRegistration] = useState<CompletedRegistration | null>(null)
  const rememberedPassword = useRef('')
  const started = useRef(false)
  const mounted = useRef(true)

  useEffect(() => {
    mounted.current = true
    return () => {
      mounted.current = false
    }
  }, [])

  useEffect(() => {
    if ((humanVerificationRequired && !token) || started.current) return
    started.current = true
    sendRegistrationMessage(startRequestBody(token)).then(
      (reply) => {
        setRegistrationId(reply.sessionId ?? '')
        setStep(reply.step ?? '')
        setTranscript([{ role: 'agent', text: reply.reply ?? '' }])
      },
      (failure: unknown) => {
        started.current = false
        resetVerification()
        setError(errorMessage(failure, 'Could not start registration.'))
      },
    )
  }, [token, resetVerification])

  const signInAfterCompletion = async (email: string | undefined) => {
    try {
      await startSession(email ?? '', rememberedPassword.current)
      rememberedPassword.current = ''
      window.setTimeout(() => {
        if (mounted.current) void navigate('/', { replace: true })
      }, HAND_OFF_DELAY_MS)
    } catch (failure) {
      rememberedPassword.current = ''
      setError(errorMessage(failure, 'Account created. Please sign in with your email and password.'))
    }
  }

  const send = async () => {
    const answer = input.trim()
    if (answer === '' || busy || registration) return
    const atPasswordStep = step === 'password'
    setInput('')
    setError('')
    setBusy(true)
    setTranscript((current) => [...current, { role: 'user', text: transcriptAnswer(answer, atPasswordStep) }])
    try {
      const reply = await sendRegistrationMessage({ sessionId: registrationId, message: answer })
      if (atPasswordStep) rememberedPassword.current = answer
      setRegistrationId(reply.sessionId ?? '')
      setStep(reply.step ?? '')
      setTranscript((current) => [...current, { role: 'agent', text: reply.reply ?? '' }])
      if (reply.done === true && reply.registration) {
        setRegistration(reply.registration)
        await signInAfterCompletion(reply.registration.email)
      }
    } catch (failure) {
      setError(errorMessage(failure, 'The agent could not continue. Please try again.'))
    } finally {
      setBusy(false)
    }
  }

  return {
    transcript,
    input,
    setInput,
    step,
    busy,
    error,
    registration,
    send: () => void send(),
    /** The check is still owed: before the start, or after the token expired or was dropped. */
    needsVerification: humanVerificationRequired && !token,
    verificationGeneration: generation,
    onVerificationChange: setToken,
  }
}
