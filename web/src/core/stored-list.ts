/** A change of a stored list, applied to its value at the moment of writing. */
export type ListChange<T> = (list: T[]) => T[]

/**
 * Writes one stored list change by change, in the order the changes were asked for: each reads the
 * latest stored value, applies its change and writes the result, so that no change is lost to a
 * copy of the list taken earlier. The promise gives the list as written.
 */
export function storedListWriter<T>(read: () => Promise<T[]>, write: (list: T[]) => Promise<void>): (change: ListChange<T>) => Promise<T[]> {
  let queue: Promise<unknown> = Promise.resolve()
  return (change) => {
    const written = queue.then(async () => {
      const list = change(await read())
      await write(list)
      return list
    })
    queue = written.catch(() => undefined)
    return written
  }
}
