import { useEffect, useRef, useState } from 'react'
import { Button } from '../ui/Button'
import { loadLearnedWords, removeLearnedWord, type LearnedWord } from './learned-words'
import { errorText, failure, ok, type Banner } from './settings-rules'
import { HINT } from './settings-styles'

interface LearnedWordsBlockProps {
  organisationId?: string
  onBanner: (banner: Banner | null) => void
}

/** One learned word's identity: a word is learned once per dataset. */
const wordKey = (word: LearnedWord) => `${word.dataset}\n${word.word}`

/** The workspace's words the analyst learned from choices in the chat, each removable. */
export function LearnedWordsBlock({ organisationId, onBanner }: LearnedWordsBlockProps) {
  const [words, setWords] = useState<LearnedWord[] | null>(null)
  const [removing, setRemoving] = useState<string | null>(null)
  // The organisation the list shows now: a removal that ends after a switch must not edit the new list.
  const shownOrganisation = useRef(organisationId)

  useEffect(() => {
    shownOrganisation.current = organisationId
    if (!organisationId) return
    let current = true
    loadLearnedWords(organisationId)
      .then((loaded) => current && setWords(loaded))
      .catch((error: unknown) => {
        if (!current) return
        setWords([])
        onBanner(failure(errorText(error, 'Could not load the learned words')))
      })
    return () => {
      current = false
    }
  }, [organisationId, onBanner])

  const remove = async (word: LearnedWord) => {
    if (!organisationId) return
    const key = wordKey(word)
    setRemoving(key)
    try {
      await removeLearnedWord(organisationId, word)
      if (shownOrganisation.current !== organisationId) return
      setWords((current) => (current ?? []).filter((kept) => wordKey(kept) !== key))
      onBanner(ok(`The analyst no longer reads “${word.word}” as ${word.meaning}.`))
    } catch (error) {
      onBanner(failure(errorText(error, 'Could not remove the learned word')))
    } finally {
      setRemoving(null)
    }
  }

  return (
    <div className="space-y-2">
      <p className="text-sm font-medium">Learned words</p>
      <p className={HINT}>When you answer “Did you mean …?” in the chat, the analyst remembers what your word meant in that dataset.</p>
      {!organisationId ? null : words === null ? (
        <p className={HINT}>Loading learned words…</p>
      ) : words.length === 0 ? (
        <p className={HINT}>No learned words yet. Pick an option when the analyst asks what a word means, and it will remember it here.</p>
      ) : (
        <ul aria-label="Learned words" className="divide-y divide-border">
          {words.map((word) => (
            <li key={wordKey(word)} className="flex items-center justify-between gap-3 py-2">
              <div className="min-w-0 text-sm">
                <span className="font-medium">“{word.word}”</span> means <span className="font-medium">{word.meaning}</span>
                <span className="text-muted-foreground"> in {word.dataset}</span>
              </div>
              <Button
                variant="outline"
                size="sm"
                aria-label={`Remove “${word.word}” in ${word.dataset}`}
                disabled={removing !== null}
                onClick={() => void remove(word)}
              >
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  )
}
