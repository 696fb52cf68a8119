"""The main window as the desktop sees it, start-up of several copies, and storage across runs."""

import os
import pathlib
import stat
import unittest

from host_harness import TITLE, Host, UserFolders, xdotool
from webdriver_client import wait_until


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.folders = UserFolders()
        self.addCleanup(self.folders.cleanup)

    def start_host(self):
        host = Host(self.folders)
        self.addCleanup(host.close)
        return host

    def test_window_title_and_size(self):
        host = self.start_host()
        windows = wait_until(lambda: host.window_ids(), message="the main window")
        self.assertEqual(len(windows), 1)
        self.assertEqual(xdotool("getwindowname", windows[0]).strip(), TITLE)
        self.assertIn("Geometry: 1100x800", xdotool("getwindowgeometry", windows[0]))
        self.assertEqual(host.run("return [innerWidth, innerHeight]"), [1100, 800])

    def test_two_copies_run_side_by_side(self):
        first, second = self.start_host(), self.start_host()
        self.assertNotEqual(first.pid, second.pid)
        for host in (first, second):
            wait_until(lambda: len(host.window_ids()) == 1, message=f"the window of process {host.pid}")
        for host in (first, second):
            self.assertEqual(host.invoke("plugin:notification|is_permission_granted"), {"ok": True, "value": True})

    def test_local_storage_survives_a_restart_in_private_files(self):
        # What an earlier version left readable is made private at start.
        left_over = self.folders.data / "org.halvexbi.agent" / "localstorage" / "left-over"
        left_over.parent.mkdir(parents=True)
        left_over.write_text("session")
        left_over.chmod(0o644)

        first = Host(self.folders)
        first.run("localStorage.setItem('halvex_window_test', 'kept')")
        first.close()
        files = [pathlib.Path(folder, name) for base in (self.folders.data, self.folders.cache)
                 for folder, _dirs, names in os.walk(base / "org.halvexbi.agent") for name in names]
        self.assertIn(left_over, files)
        self.assertTrue(any(path.suffix == ".localstorage" for path in files), files)
        for path in files:
            mode = stat.S_IMODE(path.lstat().st_mode)
            if not path.is_symlink():
                self.assertEqual(mode & 0o077, 0, f"{path} is {oct(mode)}")

        second = self.start_host()
        self.assertEqual(second.run("return localStorage.getItem('halvex_window_test')"), "kept")


if __name__ == "__main__":
    unittest.main()
