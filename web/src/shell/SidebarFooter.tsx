import { CreditCard, ExternalLink, LogOut } from 'lucide-react'
import { useNavigate } from 'react-router'
import { BUILD_TIME } from '../core/settings'
import { cx } from '../ui/class-names'
import { PORTAL_ACCOUNT_URL } from './portal'
import { signOut } from './sign-out'

const FOOTER_ITEM_CLASSES = cx(
  'flex items-center gap-3 rounded-md px-3 py-2 text-sm font-medium text-muted-foreground',
  'hover:bg-accent hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none',
)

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
      <a href={PORTAL_ACCOUNT_URL} target="_blank" rel="noreferrer" className={FOOTER_ITEM_CLASSES}>
        <CreditCard aria-hidden="true" className="size-4" />
        <span className="flex-1">Plans &amp; billing</span>
        <ExternalLink aria-hidden="true" className="size-3.5" />
      </a>
      <button type="button" className={cx(FOOTER_ITEM_CLASSES, 'w-full')} onClick={() => void handleSignOut()}>
        <LogOut aria-hidden="true" className="size-4" />
        Sign out
      </button>
      <p title="Frontend build time" className="px-3 pt-2 text-xs text-muted-foreground">
        Build: {BUILD_STAMP}
      </p>
    </div>
  )
}
