"""The page ↔ host channel: admitted and refused calls, callers outside the top frame of the
host's own origin, and the injected Notification replacement."""

import json
import unittest

from host_harness import SharedHostTestCase
from webdriver_client import wait_until

# Loads a frame and lets its script call the bridge the way the invoke entry does: by asking the
# bridge world through the call event. Reports what the frame received, or that it never loaded.
FRAME_CALL_SCRIPT = """
const [frameAttributes, done] = arguments;
const frameScript = `
    document.addEventListener('halvex-host:reply', (event) => parent.postMessage(event.detail, '*'));
    document.dispatchEvent(new CustomEvent('halvex-host:call', {
        detail: '1:' + JSON.stringify({ cmd: 'plugin:notification|is_permission_granted', args: {} }) }));`;
window.addEventListener('message', (event) => done(String(event.data)), { once: true });
const frame = document.createElement('iframe');
for (const [name, value] of Object.entries(frameAttributes)) frame.setAttribute(name, value);
frame.srcdoc = '<script>' + frameScript + '</' + 'script>';
document.body.appendChild(frame);
"""

# Adds a frame of another origin; the page records whether the frame's script ever reported.
ADD_FOREIGN_FRAME_SCRIPT = """
const [url] = arguments;
window.foreignFrameMessages = [];
window.addEventListener('message', (event) => window.foreignFrameMessages.push(String(event.data)));
const frame = document.createElement('iframe');
frame.id = 'foreign-frame';
frame.src = url;
document.body.appendChild(frame);
"""


class BridgeTest(SharedHostTestCase):
    loopback_server = True

    def test_admitted_calls_reach_their_service(self):
        self.assertEqual(self.host.invoke("plugin:notification|is_permission_granted"), {"ok": True, "value": True})
        self.assertEqual(self.host.invoke("plugin:notification|request_permission"),
                         {"ok": True, "value": "granted"})
        store = self.host.invoke("plugin:store|load", {"path": "window-test.json"})
        self.assertTrue(store["ok"])
        self.assertIsInstance(store["value"], int)

    def test_refused_calls_name_the_command(self):
        cases = [
            ("plugin:log|log", "Command plugin:log|log not allowed by ACL"),
            ("plugin:nothing|here", "Command plugin:nothing|here not found"),
        ]
        for cmd, error in cases:
            with self.subTest(cmd=cmd):
                self.assertEqual(self.host.invoke(cmd, {"level": 1, "message": "x"}), {"ok": False, "error": error})

    def test_calls_from_frames_are_refused(self):
        refusal = "Command plugin:notification|is_permission_granted not allowed by ACL"
        cases = {
            # An opaque origin ("null"): a foreign page as far as the bridge is concerned.
            "sandboxed frame": {"sandbox": "allow-scripts"},
            # Same origin, but not the top frame.
            "same-origin frame": {},
        }
        for name, attributes in cases.items():
            with self.subTest(frame=name):
                reply = self.host.run_async(FRAME_CALL_SCRIPT, attributes)
                self.assertEqual(json.loads(reply.split(":", 1)[1]), {"ok": False, "error": refusal})

    def test_frames_of_other_origins_do_not_load(self):
        url = f"{self.server.origin}/foreign-frame"
        self.host.run(ADD_FOREIGN_FRAME_SCRIPT, url)
        wait_until(lambda: f"blocked a frame of another origin: {url}" in self.host.log_text(),
                   message="the navigation guard to block the frame")
        # The frame still holds its initial empty document of the page's own origin.
        self.assertEqual(self.host.run("return document.getElementById('foreign-frame').contentDocument?.URL"),
                         "about:blank")
        self.assertEqual(self.host.run("return window.foreignFrameMessages"), [])

    def test_page_cannot_reach_the_message_handler(self):
        self.assertTrue(self.host.run("return window.webkit?.messageHandlers?.halvexBridge === undefined"))

    def test_notification_permission_is_granted_and_read_only(self):
        wait_until(lambda: self.host.run("return Notification.permission") == "granted",
                   message="the notification permission")
        error = self.host.run("try { Notification.permission = 'denied'; return null; }"
                              " catch (error) { return error.message; }")
        self.assertEqual(error, "Readonly property")
        self.assertEqual(self.host.run("return Notification.permission"), "granted")


if __name__ == "__main__":
    unittest.main()
