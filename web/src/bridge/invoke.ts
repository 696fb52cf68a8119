/** Calls a host operation through the desktop host's invoke entry. */
export function invoke<T>(cmd: string, args: HalvexInvokeArgs = {}, options?: Record<string, unknown>): Promise<T> {
  const host = typeof window === 'undefined' ? undefined : window.__HALVEX_HOST__
  if (!host) {
    return Promise.reject(new Error(`The desktop host bridge is not available to call ${cmd}`))
  }
  return host.invoke(cmd, args, options) as Promise<T>
}
