import { act } from '@testing-library/react'
import type { RecaptchaRenderParameters } from '../recaptcha'

interface RenderedWidget {
  container: HTMLElement
  parameters: RecaptchaRenderParameters
}

/**
 * Places a verification script's object on the page, as the script leaves it once loaded. Tests
 * play the visitor through the callbacks of the checkbox rendered last.
 */
export function installFakeRecaptcha() {
  const rendered: RenderedWidget[] = []
  const resets: (number | undefined)[] = []
  window.grecaptcha = {
    render(container, parameters) {
      rendered.push({ container, parameters })
      return rendered.length - 1
    },
    ready: (callback) => callback(),
    reset: (widgetId) => {
      resets.push(widgetId)
    },
  }
  const latest = (): RenderedWidget => {
    const widget = rendered.at(-1)
    if (!widget) throw new Error('No verification checkbox has been rendered')
    return widget
  }
  return {
    rendered,
    resets,
    latest,
    pass: (token: string) => {
      act(() => latest().parameters.callback(token))
    },
    expire: () => {
      act(() => latest().parameters['expired-callback']())
    },
    fail: () => {
      act(() => latest().parameters['error-callback']())
    },
  }
}
