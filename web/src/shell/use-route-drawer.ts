import { useState } from 'react'

/**
 * Open state of the navigation drawer, closed again whenever the route path changes (a chosen item,
 * a link inside a page, a notification).
 */
export function useRouteDrawer(pathname: string): { open: boolean; setOpen: (open: boolean) => void } {
  const [open, setOpen] = useState(false)
  const [openedOnPath, setOpenedOnPath] = useState(pathname)
  if (openedOnPath !== pathname) {
    setOpenedOnPath(pathname)
    setOpen(false)
  }
  return { open, setOpen }
}
