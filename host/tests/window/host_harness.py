"""Starts the real host program under WebKitWebDriver with its own per-user folders."""

import os
import pathlib
import subprocess
import tempfile

from webdriver_client import WebDriverSession, wait_until

HOST_BINARY = os.environ["HALVEX_HOST_BINARY"]
ORIGIN = "halvexhost://localhost"

# Calls the bridge from the page and reports {ok, value} or {ok: false, error}; byte results come
# back as {"bytes": [...]} because WebDriver cannot carry a Uint8Array.
INVOKE_SCRIPT = """
const [cmd, args, done] = arguments;
window.__HALVEX_HOST__.invoke(cmd, args).then(
    (value) => done({ ok: true, value: value instanceof Uint8Array ? { bytes: Array.from(value) } : value }),
    (error) => done({ ok: false, error: error.message }));
"""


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

    def __init__(self, folders, test_scope=()):
        args = [f"--test-scope={origin}" for origin in test_scope]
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

    def log_text(self):
        return self.log_file.read_text(errors="replace") if self.log_file.exists() else ""

    def _exited(self):
        return not pathlib.Path(f"/proc/{self.pid}").exists() or \
            pathlib.Path(f"/proc/{self.pid}/stat").read_text().split()[2] == "Z"

    def close(self):
        """Ends the session, which closes the window and so ends the host process."""
        self.driver.close()
        wait_until(self._exited, timeout=30, message=f"host process {self.pid} to exit")
