import { invoke } from './invoke'

/** Options of a desktop notification. */
export interface DesktopNotificationOptions {
  title: string
  body?: string
  /** A click on the notification focuses the window and moves the page to `route` ("#/c/<id>"). */
  data?: { route: string }
}

/**
 * Whether desktop notifications may be shown. A decided page permission answers directly; an
 * undecided one is asked of the host.
 */
export async function isPermissionGranted(): Promise<boolean> {
  if (Notification.permission !== 'default') return Notification.permission === 'granted'
  return invoke<boolean>('plugin:notification|is_permission_granted')
}

/** Asks for the permission to show notifications; the host's notification shim answers it. */
export function requestPermission(): Promise<NotificationPermission> {
  return Notification.requestPermission()
}

/** Shows a desktop notification through the page's notification interface, which the host backs. */
export function sendNotification(options: DesktopNotificationOptions): void {
  new Notification(options.title, options)
}
