import { isDesktopHost } from '../core/host-fetch'
import { showDesktopNotification } from '../insights/desktop-notifications'
import { ANSWER_READY_TITLE } from './answer-ready'

/**
 * Raises "Answer ready" with the answer's first line; a click brings the window to `route`. In the
 * desktop host through the host's notifications; on a web site only where the browser already
 * allows this site's notifications (the chat never asks for the permission). Never throws.
 */
export async function announceAnswerReady(body: string, route: string): Promise<void> {
  if (isDesktopHost()) {
    await showDesktopNotification(ANSWER_READY_TITLE, body, route)
    return
  }
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return
  try {
    const notification = new Notification(ANSWER_READY_TITLE, { body })
    notification.onclick = () => {
      window.focus()
      window.location.hash = route
      notification.close()
    }
  } catch {
    // Some browsers only show notifications from a service worker: the answer is on the page anyway.
  }
}
