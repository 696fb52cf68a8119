"""Starts the real host program under WebKitWebDriver with its own per-user folders."""

import os
import pathlib
import subprocess
import tempfile
import unittest

from loopback_server import LoopbackServer
from webdriver_client import WebDriverSession, wait_until

HOST_BINARY = os.environ["HALVEX_HOST_BINARY"]
ORIGIN = "halvexhost://localhost"
TITLE = "Halvex Agent"

# Calls the bridge from the page and reports {ok, value} or {ok: false, error}; byte results come
# back as {"bytes": [...]} because WebDriver cannot carry a Uint8Array.
INVOKE_SCRIPT = """
const [cmd, args, done] = arguments;
window.__HALVEX_HOST__.invoke(cmd, args).then(
    (value) => done({ ok: true, value: value instanceof Uint8Array ? { bytes: Array.from(value) } : value }),
    (error) => done({ ok: false, error: error.message }));
"""


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


class UserFolders:
    """A throwaway home with XDG data and cache folders, reusable across host restarts."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="halvex-window-test-")
        self.root = pathlib.Path(self._dir.name)
        self.data = self.root / "data"
        self.cache = self.root / "cache"

    def env(self):
        return dict(os.environ, HOME=str(self.root), XDG_DATA_HOME=str(self.data),
                    XDG_CACHE_HOME=str(self.cache), XDG_CONFIG_HOME=str(self.root / "config"))

    def cleanup(self):
        self._dir.cleanup()


class Host:
    """One running host process whose window WebDriver drives."""

    def __init__(self, folders, test_scope=(), extra_args=()):
        # The opener records what it is asked to open instead of starting a browser.
        self.opened_urls_file = folders.root / "opened-urls"
        args = [f"--test-scope={origin}" for origin in test_scope] + [f"--record-opened-urls={self.opened_urls_file}",
                                                                      *extra_args]
        self.driver = WebDriverSession(HOST_BINARY, args, folders.env())
        # The host is the one process WebKitWebDriver started.
        self.pid = int(subprocess.run(["pgrep", "-P", str(self.driver.driver.pid)], capture_output=True,
                                      text=True).stdout.split()[0])
        self.log_file = folders.data / "org.halvexbi.agent" / "logs" / "halvex-agent.log"
        wait_until(self._start_page_ready, message="the start page to load")

    def _start_page_ready(self):
        return self.driver.execute(
            "return document.readyState === 'complete' && location.origin === arguments[0]"
            " && typeof window.__HALVEX_HOST__ === 'object'", ORIGIN)

    def invoke(self, cmd, args=None):
        return self.driver.execute_async(INVOKE_SCRIPT, cmd, args if args is not None else {})

    def run_async(self, script, *args):
        return self.driver.execute_async(script, *args)

    def run(self, script, *args):
        return self.driver.execute(script, *args)

    def window_ids(self):
        """X windows of the host process titled like the main window (GTK's 1x1 helper windows aside)."""
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.pid), "--name", f"^{TITLE}$"],
                               capture_output=True, text=True).stdout.split()
        return [w for w in found if "Geometry: 1x1" not in xdotool("getwindowgeometry", w)]

    def opened_urls(self):
        """URLs the external opener was asked to open, in order."""
        return self.opened_urls_file.read_text().splitlines() if self.opened_urls_file.exists() else []

    def log_text(self):
        return self.log_file.read_text(errors="replace") if self.log_file.exists() else ""

    def close(self):
        """Ends the session, which closes the window and so ends the host process and the WebKit
        processes it started; returns once all of them are gone, so their folders can be removed."""
        processes = [self.pid, *descendants_of(self.pid)]
        self.driver.close()
        wait_until(lambda: not any(map(is_running, processes)), timeout=30,
                   message=f"host process {self.pid} and its WebKit processes to exit")


def _parent_of(stat_file):
    try:
        # The command name in parentheses may hold spaces: the fields after it are fixed.
        return int(stat_file.read_text().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def descendants_of(pid):
    """Process ids of every running descendant of `pid`."""
    children = {}
    for stat_file in pathlib.Path("/proc").glob("[0-9]*/stat"):
        children.setdefault(_parent_of(stat_file), []).append(int(stat_file.parent.name))
    found, pending = [], [pid]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def is_running(pid):
    """True while `pid` exists and is not a zombie waiting to be reaped."""
    try:
        return pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


class SharedHostTestCase(unittest.TestCase):
    """The tests of one class share one host process with its own folders; with `loopback_server`
    also one loopback server, which the host's HTTP service admits when `admit_server` is set."""

    loopback_server = False
    admit_server = False

    @classmethod
    def setUpClass(cls):
        cls.folders = UserFolders()
        cls.addClassCleanup(cls.folders.cleanup)
        if cls.loopback_server:
            cls.server = LoopbackServer()
            cls.addClassCleanup(cls.server.close)
        cls.host = Host(cls.folders, test_scope=[cls.server.origin] if cls.admit_server else [])
        cls.addClassCleanup(cls.host.close)
