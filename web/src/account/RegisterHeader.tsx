import { ArrowLeft } from 'lucide-react'
import { useNavigate } from 'react-router'
import { Button } from '../ui/Button'
import { Logo } from '../ui/Logo'

export function RegisterHeader() {
  const navigate = useNavigate()
  return (
    <header className="flex items-center gap-3 border-b border-border px-4 py-3">
      <Button
        variant="ghost"
        size="icon"
        title="Back to sign in"
        aria-label="Back to sign in"
        onClick={() => void navigate('/auth')}
      >
        <ArrowLeft aria-hidden="true" className="size-4" />
      </Button>
      <Logo className="size-9" />
      <div className="min-w-0">
        <h1 className="truncate text-base font-semibold">Create your account with Halvex Agent</h1>
        <p className="truncate text-sm text-muted-foreground">
          Chat only — no forms. Your workspace is created as we talk.
        </p>
      </div>
    </header>
  )
}
