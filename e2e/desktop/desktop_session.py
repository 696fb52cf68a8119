"""What the desktop end-to-end tests share: a real halvex-service with a fresh data folder holding
the demo workspace, and a test case that opens the real program in a real window (Xvfb) on it and
signs the demo user in through the real form.

The tests run under host/tests/window/run_window_tests.sh, which provides the display, the D-Bus
session, HALVEX_HOST_BINARY (an automation build for deploy/e2e.env) and HALVEX_DIST_DIR (the Web UI it
embeds); e2e/desktop.mk adds HALVEX_SERVICE_BINARY and HALVEX_DEPLOY_FILE."""

import os
import pathlib
import re
import shutil
import sqlite3
import subprocess
import tempfile
import unittest
import urllib.parse
import urllib.request

from host_harness import Host, UserFolders
from webdriver_client import wait_until

SERVICE_BINARY = os.environ["HALVEX_SERVICE_BINARY"]
DEPLOY_FILE = pathlib.Path(os.environ["HALVEX_DEPLOY_FILE"])
DIST_DIR = pathlib.Path(os.environ["HALVEX_DIST_DIR"])


def deployment_setting(name):
    match = re.search(rf"^{name}=(.*)$", DEPLOY_FILE.read_text(), re.MULTILINE)
    return match.group(1).strip()


API_URL = deployment_setting("API_URL")


class Service:
    """halvex-service on the deployment's port with a fresh data folder holding the demo workspace."""

    def __init__(self):
        self.data_dir = tempfile.mkdtemp(prefix="halvex-desktop-e2e-")
        seeded = subprocess.run([SERVICE_BINARY, "--seed-demo", "--data", self.data_dir, "--deploy", str(DEPLOY_FILE)],
                                check=True, capture_output=True, text=True).stdout
        self.email = re.search(r"e-mail:\s+(\S+)", seeded).group(1)
        self.password = re.search(r"password:\s+(\S+)", seeded).group(1)
        api = urllib.parse.urlsplit(API_URL)
        self.url = f"{api.scheme}://{api.netloc}"
        self.output = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            [SERVICE_BINARY, "--port", str(api.port), "--data", self.data_dir, "--static", str(DIST_DIR),
             "--deploy", str(DEPLOY_FILE)], stdout=self.output, stderr=subprocess.STDOUT, text=True)
        wait_until(self._answers, timeout=15, message=f"halvex-service on {self.url}")

    def _answers(self):
        # Only this process counts: another service on the same port (a run of the browser tests)
        # would answer too, but this one then exits.
        if self.process.poll() is not None:
            raise RuntimeError(f"halvex-service exited with {self.process.returncode}:\n{self.log()}")
        if "listening on" not in self.log():
            return False
        with urllib.request.urlopen(f"{self.url}/index.html", timeout=5):
            return True

    def log(self):
        self.output.seek(0)
        return self.output.read()

    def store_conversation(self, conversation_id, question, answer):
        """Stores a finished conversation of the demo user, as the chat keeps one, straight in the
        service's database."""
        with sqlite3.connect(pathlib.Path(self.data_dir) / "halvex.db", timeout=30) as database:
            user_id = database.execute("SELECT id FROM users WHERE email = ?", (self.email,)).fetchone()[0]
            database.execute("INSERT INTO conversations (id, user_id, name, source, created_at, updated_at)"
                             " VALUES (?, ?, ?, 'agent', 0, 0)", (conversation_id, user_id, question))
            database.execute("INSERT INTO conversation_exchanges (conversation_id, query, answer, sources, usage,"
                             " rich_response, created_at) VALUES (?, ?, ?, '[]', '{}', 'null', 0)",
                             (conversation_id, question, answer))

    def stored_answer(self, conversation_id):
        """The answer text of the conversation's last exchange, as the service stored it."""
        with sqlite3.connect(pathlib.Path(self.data_dir) / "halvex.db", timeout=30) as database:
            return database.execute("SELECT answer FROM conversation_exchanges WHERE conversation_id = ?"
                                    " ORDER BY seq DESC LIMIT 1", (conversation_id,)).fetchone()[0]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.output.close()
        shutil.rmtree(self.data_dir, ignore_errors=True)


class DesktopTestCase(unittest.TestCase):
    """One service, one pair of user folders and one host window per test."""

    def setUp(self):
        self.service = Service()
        self.addCleanup(self.service.stop)
        self.folders = UserFolders()
        self.addCleanup(self.folders.cleanup)
        self.host = Host(self.folders)
        self.addCleanup(self.host.close)

    def page_shows(self, selector, text=None):
        return self.host.run("const found = document.querySelector(arguments[0]);"
                             " return found !== null && (arguments[1] === null || found.textContent === arguments[1])",
                             selector, text)

    def sign_in(self):
        driver = self.host.driver
        driver.type_text(driver.find("#signin-email"), self.service.email)
        driver.type_text(driver.find("#signin-password"), self.service.password)
        driver.click(driver.find("form button[type=submit]"))
        self.wait_for(lambda: self.host.run("return location.hash") in ("#/", "") and self.page_shows("nav[aria-label=Main]"),
                      "the signed-in shell", timeout=30)

    def wait_for(self, condition, message, timeout=20):
        """Waits for `condition`; on time-out fails with what the page shows and both logs."""
        try:
            return wait_until(condition, timeout=timeout, message=message)
        except TimeoutError as error:
            self.fail(f"{error}\nthe page at {self.host.run('return location.href')}:\n"
                      f"{self.host.run('return document.body.innerText')}\n"
                      f"the host's log:\n{self.host.log_text()}\nthe service's log:\n{self.service.log()}")

    def wait_for_host_log(self, pattern):
        return self.wait_for(lambda: re.search(pattern, self.host.log_text()), f"{pattern} in the host's log")
