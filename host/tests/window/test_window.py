"""The main window as the desktop sees it, start-up of several copies, and storage across runs."""

import subprocess
import unittest

from host_harness import Host, UserFolders
from webdriver_client import wait_until

TITLE = "Halvex Agent"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def window_ids_of(pid):
    """X windows of process `pid` titled like the main window."""
    found = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", f"^{TITLE}$"],
                           capture_output=True, text=True).stdout.split()
    return [w for w in found if "Geometry: 1x1" not in xdotool("getwindowgeometry", w)]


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
        windows = wait_until(lambda: window_ids_of(host.pid), message="the main window")
        self.assertEqual(len(windows), 1)
        self.assertEqual(xdotool("getwindowname", windows[0]).strip(), TITLE)
        self.assertIn("Geometry: 1100x800", xdotool("getwindowgeometry", windows[0]))
        self.assertEqual(host.run("return [innerWidth, innerHeight]"), [1100, 800])

    def test_two_copies_run_side_by_side(self):
        first, second = self.start_host(), self.start_host()
        pids = {first.pid, second.pid}
        self.assertEqual(len(pids), 2)
        for pid in pids:
            wait_until(lambda: len(window_ids_of(pid)) == 1, message=f"the window of process {pid}")
        for host in (first, second):
            self.assertEqual(host.invoke("plugin:notification|is_permission_granted"), {"ok": True, "value": True})

    def test_local_storage_survives_a_restart(self):
        first = Host(self.folders)
        first.run("localStorage.setItem('halvex_window_test', 'kept')")
        first.close()
        second = self.start_host()
        self.assertEqual(second.run("return localStorage.getItem('halvex_window_test')"), "kept")


if __name__ == "__main__":
    unittest.main()
