import { ShieldCheck } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import type { CompletedRegistration } from './registration-api'

/** Shown once the agent reports the account and organisation as created. */
export function RegistrationCompleteCard({ registration }: { registration: CompletedRegistration }) {
  const navigate = useNavigate()
  return (
    <div role="status" className="rounded-lg border border-green-300 bg-green-50 p-4 text-sm text-green-900">
      <p className="flex items-center font-medium">
        <ShieldCheck aria-hidden="true" className="size-4" /> Account ready for {registration.organisationName}
      </p>
      <p className="mt-1">
        Signing you in as {registration.email}… If nothing happens,{' '}
        <Button variant="link" className="text-sm" onClick={() => void navigate('/auth')}>
          sign in here
        </Button>
        .
      </p>
    </div>
  )
}
