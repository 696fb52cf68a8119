"""Desktop end to end: an answer that finishes while the window is not focused raises "Answer ready"
with the answer's first line through the desktop's notification daemon (dunst, with a rule that
records what it receives), and invoking the notification's default action brings the window back
with the focus, on that conversation.

The test build's profile (deploy/e2e.env) announces answers of any length, so the test needs no slow
answer; the 10-second threshold itself is the Web UI's unit-tested rule. Run by e2e/desktop.mk like
test_desktop.py."""

import json
import pathlib
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest
import urllib.parse

from desktop_session import DesktopTestCase
from host_harness import xdotool
from webdriver_client import wait_until

QUESTION = "How many orders are there?"


class NotificationDaemon:
    """dunst on the test's display and D-Bus session; every notification it receives is appended to
    a JSON-lines file. Notifications stay until they are acted on."""

    def __init__(self, folder):
        self.record_file = folder / "notifications.jsonl"
        recorder = folder / "record-notification.py"
        recorder.write_text(textwrap.dedent(f"""\
            #!{sys.executable}
            import json, os
            fields = ("DUNST_ID", "DUNST_APP_NAME", "DUNST_SUMMARY", "DUNST_BODY")
            with open({str(self.record_file)!r}, "a") as record:
                record.write(json.dumps({{name: os.environ.get(name, "") for name in fields}}) + "\\n")
            """))
        recorder.chmod(0o700)
        config = folder / "dunstrc"
        config.write_text(textwrap.dedent(f"""\
            [global]
                always_run_script = true
            [record]
                summary = "*"
                timeout = 0
                script = {recorder}
            """))
        self.process = subprocess.Popen(["dunst", "-config", str(config)], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_until(self._running, message="dunst to own the notification service")

    def _running(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"dunst exited with {self.process.returncode}")
        return subprocess.run(["dunstctl", "is-paused"], capture_output=True).returncode == 0

    def received(self):
        if not self.record_file.exists():
            return []
        return [json.loads(line) for line in self.record_file.read_text().splitlines()]

    def invoke_default_action(self):
        """What a click on the (only) notification does."""
        subprocess.run(["dunstctl", "action", "0"], check=True, capture_output=True)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


class OtherWindow:
    """A window of another program that takes the keyboard focus away from ours."""

    def __init__(self):
        self.process = subprocess.Popen(["xmessage", "-geometry", "+1500+1000", "elsewhere"])
        self.id = wait_until(self._window, message="the other program's window")

    @staticmethod
    def _window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "^xmessage$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def take_focus(self):
        xdotool("windowfocus", "--sync", self.id)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


class AnswerReadyNotificationTest(DesktopTestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="halvex-notification-test-")
        self.addCleanup(folder.cleanup)
        self.daemon = NotificationDaemon(pathlib.Path(folder.name))
        self.addCleanup(self.daemon.stop)
        super().setUp()

    def window_focused(self):
        return self.host.run("return document.hasFocus()")

    def test_an_answer_finished_elsewhere_raises_answer_ready_and_a_click_returns_to_it(self):
        self.wait_for(lambda: self.page_shows("#signin-email"), "the sign-in page")
        self.sign_in()
        other = OtherWindow()
        self.addCleanup(other.close)
        other.take_focus()
        self.wait_for(lambda: not self.window_focused(), "the window to lose the focus")

        self.host.run("location.hash = arguments[0]", "#/ask?q=" + urllib.parse.quote(QUESTION))
        self.wait_for(lambda: self.daemon.received(), "the notification daemon to receive a notification")
        [notification] = self.daemon.received()
        self.assertEqual(notification["DUNST_SUMMARY"], "Answer ready")
        self.assertEqual(notification["DUNST_APP_NAME"], "Halvex Agent")
        shown = self.wait_for_host_log(r"notification (\d+) shown; a click opens (#/c/\S+)")
        self.assertEqual(shown.group(1), notification["DUNST_ID"])
        route = shown.group(2)
        conversation = urllib.parse.unquote(route.removeprefix("#/c/"))
        # The body is the answer's first line as plain text.
        answer = self.wait_for(lambda: self.host.run(
            "const answers = document.querySelectorAll('main article');"
            " return answers.length > 0 && answers[answers.length - 1].innerText"), "the answer on the page")
        body = notification["DUNST_BODY"]
        self.assertTrue(body)
        self.assertNotIn("\n", body)
        self.assertIn(body, re.sub(r"\s+", " ", answer))
        self.assertIn(body.removesuffix("…"), self.service.stored_answer(conversation).replace("**", ""))

        # Elsewhere in the app, and elsewhere on the desktop, when the user clicks the notification.
        self.host.run("location.hash = '#/feed'")
        self.wait_for(lambda: self.host.run("return location.hash") == "#/feed", "the AI feed")
        self.assertFalse(self.window_focused())
        self.daemon.invoke_default_action()
        self.wait_for(self.window_focused, "the window to take the focus")
        self.assertIn(xdotool("getwindowfocus").strip(), self.host.window_ids())
        self.wait_for(lambda: self.host.run("return location.hash") == route, f"the page to show {route}")
        self.wait_for(lambda: body in re.sub(r"\s+", " ", self.host.run(
            "return document.querySelector('main')?.innerText ?? ''")), "the conversation's answer")


if __name__ == "__main__":
    unittest.main()
