import { CreditCard, ExternalLink, LogOut } from 'lucide-react'
import { useNavigate } from 'react-router'
import { BUILD_TIME } from '../core/settings'
import { Button } from '../ui/Button'
import { PORTAL_ACCOUNT_URL } from './portal'
import { signOut } from './sign-out'

const BUILD_STAMP = new Date(BUILD_TIME).toLocaleString()

/** Plans and billing, sign-out and the build stamp at the bottom of the sidebar. */
export function SidebarFooter() {
  const navigate = useNavigate()

  const handleSignOut = async () => {
    await signOut()
    void navigate('/auth')
  }

  return (
    <div className="space-y-1 border-t border-border pt-3">
      <a
        href={PORTAL_ACCOUNT_URL}
        target="_blank"
        rel="noreferrer"
        className="flex items-center gap-3 rounded-md px-3 py-2 text-sm font-medium text-muted-foreground hover:bg-accent hover:text-foreground"
      >
        <CreditCard aria-hidden="true" className="size-4" />
        <span className="flex-1">Plans &amp; billing</span>
        <ExternalLink aria-hidden="true" className="size-3.5" />
      </a>
      <Button
        variant="ghost"
        className="w-full justify-start gap-3 px-3 text-muted-foreground hover:text-foreground"
        onClick={() => void handleSignOut()}
      >
        <LogOut aria-hidden="true" className="size-4" />
        Sign out
      </Button>
      <p title="Frontend build time" className="px-3 pt-2 text-xs text-muted-foreground">
        Build: {BUILD_STAMP}
      </p>
    </div>
  )
}
