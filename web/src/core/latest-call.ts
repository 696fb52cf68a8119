import { useState } from 'react'

/** Tells whether the call it was handed to is still the latest one of its view. */
export type IsCurrent = () => boolean

/** Numbers the calls of one view: only the latest one's answer may still be applied. */
export interface LatestCall {
  /** Starts a call; every earlier call stops being current. */
  begin: () => IsCurrent
  /** No call is current any more (the view moved on). */
  cancel: () => void
}

export function latestCall(): LatestCall {
  let latest = 0
  return {
    begin: () => {
      const id = ++latest
      return () => id === latest
    },
    cancel: () => {
      latest += 1
    },
  }
}

/** One `latestCall` for the lifetime of a component. */
export function useLatestCall(): LatestCall {
  const [calls] = useState(latestCall)
  return calls
}
