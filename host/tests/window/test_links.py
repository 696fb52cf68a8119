"""Links with target "_blank" and the external opener: the page's clicks reach the system's handler
(recorded by the test build's opener) and the window stays on its page."""

import unittest

from host_harness import SharedHostTestCase
from webdriver_client import wait_until

ADD_LINK_SCRIPT = """
const [id, href] = arguments;
const link = document.createElement('a');
link.id = id;
link.href = href;
link.target = '_blank';
link.rel = 'noreferrer';
link.textContent = 'open ' + id;
link.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647;padding:8px;background:white';
document.body.appendChild(link);
"""

REFUSAL = ("Scoped command argument at position 0 was found, but failed regex validation "
           r"^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+")


class LinkTest(SharedHostTestCase):
    def click_link(self, link_id, href):
        self.host.run(ADD_LINK_SCRIPT, link_id, href)
        try:
            self.host.driver.click(self.host.driver.find(f"#{link_id}"))
        finally:
            self.host.run("document.getElementById(arguments[0]).remove()", link_id)

    def test_blank_target_links_open_outside_and_the_window_stays(self):
        cases = {
            "portal": "https://portal.example.com/account?tab=billing",
            "mail": "mailto:support@example.com",
        }
        # A mark on the current document: it survives only if the window never left its page.
        self.host.run("window.linkTestDocument = true")
        for link_id, href in cases.items():
            with self.subTest(link=link_id):
                self.click_link(link_id, href)
                wait_until(lambda: href in self.host.opened_urls(), message=f"the opener to be asked for {href}")
                self.assertTrue(self.host.run("return window.linkTestDocument === true"
                                              " && location.origin === 'halvexhost://localhost'"))
                self.assertEqual(len(self.host.driver.command("GET", "/window/handles")), 1)

    def test_an_address_the_opener_refuses_is_reported_to_the_page(self):
        self.host.run("window.openFailures = [];"
                      " window.addEventListener('halvex:open-failed', (event) => openFailures.push(event.detail))")
        ways = {
            "link": lambda href: self.click_link("refused", href),
            "navigation": lambda href: self.host.run("location.href = arguments[0]", href),
        }
        for way, go in ways.items():
            with self.subTest(way=way):
                href = f"https://-portal.example.com/{way}"
                go(href)
                failures = wait_until(lambda: self.host.run("return openFailures.splice(0)"),
                                      message="the open-failed event")
                self.assertEqual(failures, [{"address": href, "reason": REFUSAL}])
                self.assertNotIn(href, self.host.opened_urls())

    def test_other_schemes_are_refused_with_the_pattern(self):
        paths = ("file:///etc/passwd", "ftp://example.com/file", "javascript:alert(1)",
                 "halvexhost://localhost/index.html", "https://", "tel:+15550100", "")
        for path in paths:
            with self.subTest(path=path):
                self.assertEqual(self.host.invoke("plugin:shell|open", {"path": path}),
                                 {"ok": False, "error": REFUSAL})
        self.assertFalse(set(paths) & set(self.host.opened_urls()))

    def test_top_level_navigation_elsewhere_opens_outside_and_the_window_stays(self):
        # Whether the other site answers or cannot even be reached (as here, with no network), the
        # window keeps its page and the address goes to the opener.
        target = "https://portal.example.com/elsewhere?from=window"
        self.host.run("window.navigationTestDocument = true")
        self.host.run("location.href = arguments[0]", target)
        wait_until(lambda: target in self.host.opened_urls(), message=f"the opener to be asked for {target}")
        self.assertTrue(self.host.run("return window.navigationTestDocument === true"
                                      " && location.origin === 'halvexhost://localhost'"))

    def test_telephone_numbers_open_through_the_bridge(self):
        self.assertEqual(self.host.invoke("plugin:shell|open", {"path": "tel:15550100"}), {"ok": True, "value": None})
        self.assertIn("tel:15550100", self.host.opened_urls())


if __name__ == "__main__":
    unittest.main()
