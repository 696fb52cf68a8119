import { RECAPTCHA_SCRIPT_URL } from '../core/settings'
import { humanVerificationRequired } from './human-verification'

/** Parameters of an explicitly rendered verification checkbox. */
export interface RecaptchaRenderParameters {
  sitekey: string
  theme: 'light' | 'dark'
  callback: (token: string) => void
  'expired-callback': () => void
  'error-callback': () => void
}

/** The explicit-render interface of the verification script (Google's, or the local service's). */
export interface Recaptcha {
  render(container: HTMLElement, parameters: RecaptchaRenderParameters): number
  ready(callback: () => void): void
  reset(widgetId?: number): void
}

declare global {
  interface Window {
    grecaptcha?: Recaptcha
  }
}

/** Address of the verification script, always in explicit-render mode. */
export function recaptchaScriptUrl(): string {
  const url = new URL(RECAPTCHA_SCRIPT_URL)
  url.searchParams.set('render', 'explicit')
  return url.toString()
}

function isRecaptcha(value: Recaptcha | undefined): value is Recaptcha {
  return typeof value?.render === 'function' && typeof value.ready === 'function'
}

let loader: Promise<Recaptcha> | undefined

/**
 * Loads the verification script once per page and resolves with its object when it is ready. The
 * promise is shared and never replaced: a failed load stays failed until the page is reloaded.
 */
export function loadRecaptcha(): Promise<Recaptcha> {
  if (!humanVerificationRequired) return Promise.reject(new Error('Human verification is not required here'))
  loader ??= new Promise<Recaptcha>((resolve, reject) => {
    const present = window.grecaptcha
    if (isRecaptcha(present)) {
      present.ready(() => resolve(present))
      return
    }
    const script = document.createElement('script')
    script.src = recaptchaScriptUrl()
    script.async = true
    script.defer = true
    script.onload = () => {
      const loaded = window.grecaptcha
      if (!isRecaptcha(loaded)) {
        reject(new Error('reCAPTCHA failed to initialise'))
        return
      }
      loaded.ready(() => resolve(loaded))
    }
    script.onerror = () => reject(new Error('Could not load reCAPTCHA'))
    document.head.appendChild(script)
  })
  return loader
}
