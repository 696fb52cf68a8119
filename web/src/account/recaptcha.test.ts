import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { RECAPTCHA_SCRIPT_URL } from '../core/settings'
import type { Recaptcha } from './recaptcha'

/** A fresh copy of the loader, whose shared promise has not been created yet. */
async function freshLoader() {
  vi.resetModules()
  return (await import('./recaptcha')).loadRecaptcha
}

function appendedScript(): HTMLScriptElement {
  const script = document.head.querySelector<HTMLScriptElement>(`script[src^="${RECAPTCHA_SCRIPT_URL}"]`)
  if (!script) throw new Error('no script appended')
  return script
}

const fakeRecaptcha = (): Recaptcha => ({ render: () => 0, ready: (callback) => callback(), reset: () => undefined })

beforeEach(() => {
  delete window.grecaptcha
  document.head.innerHTML = ''
})
afterEach(() => {
  delete window.grecaptcha
})

describe('loadRecaptcha', () => {
  it('uses an object already on the page once it is ready, without loading the script', async () => {
    const present = fakeRecaptcha()
    window.grecaptcha = present
    const loadRecaptcha = await freshLoader()
    await expect(loadRecaptcha()).resolves.toBe(present)
    expect(document.head.querySelector('script')).toBeNull()
  })

  it('appends the script once, in explicit-render mode, asynchronously and deferred', async () => {
    const loadRecaptcha = await freshLoader()
    const loading = loadRecaptcha()
    expect(loadRecaptcha()).toBe(loading)
    const script = appendedScript()
    expect(script.src.startsWith(RECAPTCHA_SCRIPT_URL)).toBe(true)
    expect(new URL(script.src).searchParams.get('render')).toBe('explicit')
    expect(script.async).toBe(true)
    expect(script.defer).toBe(true)
    expect(document.head.querySelectorAll('script')).toHaveLength(1)

    const loaded = fakeRecaptcha()
    window.grecaptcha = loaded
    script.dispatchEvent(new Event('load'))
    await expect(loading).resolves.toBe(loaded)
  })

  it.each([
    ['loads without its object', 'load', 'reCAPTCHA failed to initialise'],
    ['cannot be loaded', 'error', 'Could not load reCAPTCHA'],
  ])('fails for good when the script %s', async (_case, event, message) => {
    const loadRecaptcha = await freshLoader()
    const loading = loadRecaptcha()
    appendedScript().dispatchEvent(new Event(event))
    await expect(loading).rejects.toThrow(message)
    window.grecaptcha = fakeRecaptcha()
    await expect(loadRecaptcha()).rejects.toThrow(message)
    expect(document.head.querySelectorAll('script')).toHaveLength(1)
  })
})
