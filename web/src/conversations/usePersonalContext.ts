import { useEffect, useState } from 'react'
import { DEFAULT_SUGGESTIONS } from './chat-constants'
import { loadPersonalContext, type PersonalContext } from './personal-context'

/** The company name, suggestions and source list of the chat; the defaults until the workspace is read. */
export function usePersonalContext(): PersonalContext {
  const [context, setContext] = useState<PersonalContext>({ suggestions: DEFAULT_SUGGESTIONS, dataSources: [] })
  useEffect(() => {
    let active = true
    void loadPersonalContext().then((loaded) => {
      if (active) setContext(loaded)
    })
    return () => {
      active = false
    }
  }, [])
  return context
}
