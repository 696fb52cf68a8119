import { useState } from 'react'
import { appwriteAccount } from '../core/appwrite'
import { Button } from '../ui/Button'
import { SettingsSection } from './SettingsSection'
import { errorText, failure, ok, profileNameToSave, type Banner } from './settings-rules'
import { INPUT, LABEL } from './settings-styles'

interface ProfileSectionProps {
  email: string
  displayName: string
  onBanner: (banner: Banner | null) => void
}

export function ProfileSection({ email, displayName, onBanner }: ProfileSectionProps) {
  const [name, setName] = useState(displayName)
  const [saving, setSaving] = useState(false)

  const save = async () => {
    setSaving(true)
    onBanner(null)
    try {
      const wanted = profileNameToSave(name, email)
      const updated = await appwriteAccount.updateName(wanted)
      setName(updated?.name ?? wanted)
      onBanner(ok('Profile updated.'))
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not update your profile')))
    } finally {
      setSaving(false)
    }
  }

  return (
    <SettingsSection title="Profile">
      <div className="grid gap-4 sm:grid-cols-2">
        <label className={LABEL}>
          Display name
          <input className={`${INPUT} mt-1.5`} value={name} onChange={(event) => setName(event.target.value)} />
        </label>
        <label className={LABEL}>
          Email
          <input className={`${INPUT} mt-1.5 text-muted-foreground`} value={email} readOnly />
        </label>
      </div>
      <Button size="sm" disabled={saving} onClick={() => void save()}>
        Save profile
      </Button>
    </SettingsSection>
  )
}
