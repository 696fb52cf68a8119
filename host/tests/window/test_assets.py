"""Every file of the Web UI build is served from the private origin with its type and bytes."""

import hashlib
import os
import pathlib
import unittest

from host_harness import SharedHostTestCase
from webdriver_client import wait_until

DIST_DIR = pathlib.Path(os.environ["HALVEX_DIST_DIR"])

TYPES_BY_EXTENSION = {
    ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png",
    ".ico": "image/vnd.microsoft.icon", ".svg": "image/svg+xml", ".json": "application/json",
}

FETCH_SCRIPT = """
const [paths, done] = arguments;
Promise.all(paths.map(async (path) => {
    const response = await fetch(path);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return { path, status: response.status, type: response.headers.get('Content-Type'),
             length: bytes.length,
             sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
})).then(done, (error) => done({ error: error.message }));
"""


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class AssetTest(SharedHostTestCase):
    def fetch(self, paths):
        results = self.host.run_async(FETCH_SCRIPT, paths)
        self.assertIsInstance(results, list, results)
        return {result["path"]: result for result in results}

    def test_every_built_file_is_served_whole_with_its_type(self):
        files = [f for f in sorted(DIST_DIR.rglob("*")) if f.is_file()]
        paths = ["/" + f.relative_to(DIST_DIR).as_posix() for f in files]
        served = self.fetch(paths)
        for file, path in zip(files, paths):
            with self.subTest(path=path):
                result = served[path]
                self.assertEqual(result["status"], 200)
                self.assertEqual(result["length"], file.stat().st_size)
                self.assertEqual(result["sha256"], sha256(file))
                if file.suffix in TYPES_BY_EXTENSION:
                    self.assertEqual(result["type"], TYPES_BY_EXTENSION[file.suffix])

    def test_other_paths_resolve_to_the_start_page(self):
        start_page = sha256(DIST_DIR / "index.html")
        served = self.fetch(["/", "/index.html/", "/index.html?x=1#top", "/no/such/page", "/%69ndex.html"])
        for path, result in served.items():
            with self.subTest(path=path):
                self.assertEqual((result["status"], result["type"], result["sha256"]), (200, "text/html", start_page))

    def test_the_main_module_script_renders_the_web_ui(self):
        wait_until(lambda: self.host.run("return document.getElementById('root')?.childElementCount > 0"),
                   message="the Web UI to render into #root")


if __name__ == "__main__":
    unittest.main()
