"""A small WebDriver client for WebKitWebDriver driving the host's window."""

import json
import socket
import subprocess
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, timeout=20.0, interval=0.05, message="condition"):
    """Polls `condition` until it returns a truthy value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {message}")
        time.sleep(interval)


class WebDriverError(Exception):
    pass


class WebDriverSession:
    """One WebKitWebDriver process with one session, i.e. one running host process."""

    def __init__(self, binary, args, env):
        self.port = free_port()
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session_id = None
        wait_until(self._driver_ready, message="WebKitWebDriver to listen")
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": ["--automation", *args]},
        }}}
        self.session_id = self._request("POST", "/session", capabilities)["sessionId"]

    def _driver_ready(self):
        try:
            return self._request("GET", "/status")["ready"]
        except (OSError, WebDriverError):
            return False

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(error.read().decode(errors="replace")) from None

    def command(self, method, path, body=None):
        return self._request(method, f"/session/{self.session_id}{path}", body)

    def execute(self, script, *args):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """Runs `script` with a `done` callback as its last argument and returns what it passed."""
        self.command("POST", "/timeouts", {"script": 60000})
        return self.command("POST", "/execute/async", {"script": script, "args": list(args)})

    def navigate(self, url):
        self.command("POST", "/url", {"url": url})

    def switch_to_frame(self, element_or_none):
        self.command("POST", "/frame", {"id": element_or_none})

    def find(self, css):
        return self.command("POST", "/element", {"using": "css selector", "value": css})

    def click(self, element):
        self.command("POST", f"/element/{self._element_id(element)}/click", {})

    def type_text(self, element, text):
        """Types `text` into `element` key by key, as a user would."""
        self.command("POST", f"/element/{self._element_id(element)}/value", {"text": text})

    @staticmethod
    def _element_id(element):
        return next(iter(element.values()))

    def close(self):
        try:
            if self.session_id is not None:
                self._request("DELETE", f"/session/{self.session_id}")
        finally:
            self.driver.terminate()
            self.driver.wait(timeout=30)
