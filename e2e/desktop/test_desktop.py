"""Desktop end to end: the real program in a real window (Xvfb) against a real halvex-service with
a fresh data folder. A demo user signs in through the real form and lands in the signed-in shell;
the REST calls that follow travel through the host's HTTP service.

Run by e2e/desktop.mk under host/tests/window/run_window_tests.sh, which provides the display, the
D-Bus session, HALVEX_HOST_BINARY (an automation build for deploy/e2e.env) and HALVEX_DIST_DIR (the
Web UI it embeds)."""

import re
import unittest

from desktop_session import API_URL, DIST_DIR, DesktopTestCase
from host_harness import ORIGIN, is_running


class DesktopSignInTest(DesktopTestCase):
    def test_a_user_signs_in_and_rest_calls_go_through_the_host(self):
        # The sign-in page, served from the table compiled into the program.
        self.wait_for(lambda: self.host.run("return location.hash") == "#/auth" and self.page_shows("h2", "Sign in"),
                      "the sign-in page")
        main_script = re.search(r'src="(/assets/[^"]+\.js)"', (DIST_DIR / "index.html").read_text()).group(1)
        self.assertEqual(self.host.run("return [location.origin, document.querySelector('script[type=module]').src]"),
                         [ORIGIN, ORIGIN + main_script])

        # Desktop sign-in: no human verification step.
        self.sign_in()
        self.assertFalse(self.page_shows("script[src*=verification]"))

        # The usage widget's REST call went through the host's HTTP service and was answered by the service.
        usage_url = re.escape(f"{API_URL}/ai/usage?organisationId=")
        request = self.wait_for_host_log(rf"\[halvex::http\]\[INFO\] request (\d+): GET {usage_url}\S+")
        self.wait_for_host_log(rf"\[halvex::http\]\[INFO\] request {request.group(1)} ended: 200")
        self.assertIn("/api/ai/usage", self.service.log())

    def test_a_100000_character_link_in_an_answer_opens_outside_and_the_window_keeps_running(self):
        self.wait_for(lambda: self.page_shows("#signin-email"), "the sign-in page")
        self.sign_in()
        link = "https://reports.example.com/" + "r" * 100_000
        self.service.store_conversation("long-link", "Where is the full report?",
                                        f"The full report is [in the portal]({link}).")
        self.host.run("location.hash = '#/c/long-link'")
        anchor = "a[href^='https://reports.example.com/']"
        self.wait_for(lambda: self.page_shows(anchor, "in the portal"), "the answer with its link")
        self.assertEqual(self.host.run("return document.querySelector(arguments[0]).href.length", anchor), len(link))

        self.host.driver.click(self.host.driver.find(anchor))
        self.wait_for(lambda: link in self.host.opened_urls(), "the opener to be asked for the link")
        # Still the same program, window and page.
        self.assertTrue(is_running(self.host.pid))
        self.assertEqual(self.host.run("return [location.origin, location.hash]"), [ORIGIN, "#/c/long-link"])
        self.assertEqual(len(self.host.window_ids()), 1)


if __name__ == "__main__":
    unittest.main()
