import { humanVerificationRequired } from './human-verification'
import { RegisterComposer } from './RegisterComposer'
import { RegisterHeader } from './RegisterHeader'
import { RegisterTranscript } from './RegisterTranscript'
import { useRegistration } from './use-registration'
import { VerificationOverlay } from './VerificationOverlay'

/** Registration as a conversation with the registration agent instead of a form. */
export function RegisterPage() {
  const registration = useRegistration()
  return (
    <div className="flex h-screen flex-col bg-background">
      <RegisterHeader />
      <RegisterTranscript
        transcript={registration.transcript}
        busy={registration.busy}
        registration={registration.registration}
      />
      <RegisterComposer
        input={registration.input}
        onInputChange={registration.setInput}
        onSend={registration.send}
        step={registration.step}
        busy={registration.busy}
        complete={registration.registration !== null}
        error={registration.error}
      />
      {humanVerificationRequired && (
        <VerificationOverlay
          hidden={!registration.needsVerification}
          widgetGeneration={registration.verificationGeneration}
          onVerificationChange={registration.onVerificationChange}
          error={registration.error}
        />
      )}
    </div>
  )
}
