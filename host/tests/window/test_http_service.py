"""The HTTP service through the bridge, against a loopback server admitted by a test scope."""

import hashlib
import json
import unittest

from host_harness import SharedHostTestCase
from loopback_server import pattern_bytes

# Sends one request through the host and reads its whole body (a request body of `bodySize`
# bytes i % 256 when asked). With `releaseUrl`, the page lets
# the server send its next chunk after every read, so each chunk arrives on its own.
FETCH_SCRIPT = """
const [{ bodySize, readBody, ...clientConfig }, releaseUrl, done] = arguments;
const invoke = window.__HALVEX_HOST__.invoke;
if (bodySize) clientConfig.data = new Uint8Array(bodySize).map((_, i) => i % 256);
(async () => {
    const rid = await invoke('plugin:http|fetch', { clientConfig });
    const response = await invoke('plugin:http|fetch_send', { rid });
    const chunks = [];
    let reads = 0;
    let lastRead;
    if (readBody !== false) {
        for (;;) {
            lastRead = await invoke('plugin:http|fetch_read_body', { rid: response.rid });
            reads += 1;
            if (lastRead[lastRead.length - 1] === 1) break;
            chunks.push(lastRead.subarray(0, lastRead.length - 1));
            if (releaseUrl) await fetch(releaseUrl);
        }
    }
    const body = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let offset = 0;
    for (const chunk of chunks) { body.set(chunk, offset); offset += chunk.length; }
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
    done({ status: response.status, reads, lastRead: Array.from(lastRead ?? []), length: body.length,
           text: body.length < 10000 ? new TextDecoder().decode(body) : null,
           sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') });
})().catch((error) => done({ error: error.message }));
"""

# Starts a request whose response the server holds back, cancels it once the request has reached
# the server while fetch_send waits, and reports what the cancel, the waiting send and a later send
# answered.
CANCEL_WAITING_SEND_SCRIPT = """
const [url, arrivedUrl, done] = arguments;
const invoke = window.__HALVEX_HOST__.invoke;
const settle = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: error.message }));
(async () => {
    const rid = await invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [], data: null } });
    const send = settle(invoke('plugin:http|fetch_send', { rid }));
    await fetch(arrivedUrl);
    const cancel = await settle(invoke('plugin:http|fetch_cancel', { rid }));
    done({ rid, cancel, send: await send, sendAgain: await settle(invoke('plugin:http|fetch_send', { rid })) });
})().catch((error) => done({ error: error.message }));
"""

CANCEL_BODY_SCRIPT = """
const [url, done] = arguments;
const invoke = window.__HALVEX_HOST__.invoke;
const settle = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: error.message }));
(async () => {
    const rid = await invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [], data: null } });
    const response = await invoke('plugin:http|fetch_send', { rid });
    const cancel = await settle(invoke('plugin:http|fetch_cancel_body', { rid: response.rid }));
    done({ status: response.status, cancel, readAfter: await settle(invoke('plugin:http|fetch_read_body', { rid: response.rid })) });
})().catch((error) => done({ error: error.message }));
"""


def get(url):
    return {"method": "GET", "url": url, "headers": [], "data": None}


class HttpServiceTest(SharedHostTestCase):
    loopback_server = True
    admit_server = True

    def fetch(self, client_config, release_url=None):
        result = self.host.run_async(FETCH_SCRIPT, client_config, release_url)
        self.assertNotIn("error", result)
        return result

    def test_a_body_of_n_chunks_takes_n_plus_one_reads(self):
        for count in (1, 3):
            with self.subTest(chunks=count):
                request_id = f"chunks-{count}"
                result = self.fetch(get(f"{self.server.origin}/chunks?n={count}&id={request_id}"),
                                    f"{self.server.origin}/release?id={request_id}")
                self.assertEqual(result["text"], "".join(f"chunk-{i};" for i in range(count)))
                self.assertEqual(result["reads"], count + 1)
                self.assertEqual(result["lastRead"], [1])

    def test_no_content_response(self):
        result = self.fetch({**get(f"{self.server.origin}/empty"), "readBody": False})
        self.assertEqual(result["status"], 204)

    def test_a_20_mb_body_streams_intact(self):
        size = 20 * 1024 * 1024
        result = self.fetch(get(f"{self.server.origin}/bytes?size={size}"))
        self.assertEqual(result["status"], 200)
        self.assertEqual(result["length"], size)
        self.assertEqual(result["sha256"], hashlib.sha256(pattern_bytes(size)).hexdigest())
        self.assertGreater(result["reads"], 2)

    def test_request_body_bytes_reach_the_server(self):
        config = {"method": "POST", "url": f"{self.server.origin}/echo", "bodySize": 1024 * 1024,
                  "headers": [["Content-Type", "application/octet-stream"], ["X-Test", "yes"]]}
        result = self.fetch(config)
        echoed = json.loads(result["text"])
        self.assertEqual(echoed["length"], 1024 * 1024)
        self.assertEqual(echoed["sha256"], hashlib.sha256(bytes(range(256)) * 4096).hexdigest())
        self.assertEqual(echoed["headers"]["x-test"], "yes")

    def test_cancel_while_the_send_waits(self):
        origin = self.server.origin
        result = self.host.run_async(CANCEL_WAITING_SEND_SCRIPT, f"{origin}/held?id=cancel-waiting",
                                     f"{origin}/arrived?id=cancel-waiting")
        self.server.release_of("cancel-waiting").release()
        self.assertEqual(result["cancel"], {"ok": True, "value": None})
        self.assertEqual(result["send"], {"ok": False, "error": "Request canceled"})
        self.assertEqual(result["sendAgain"], {"ok": False, "error": f"invalid request id {result['rid']}"})

    def test_cancel_after_the_response(self):
        result = self.host.run_async(CANCEL_BODY_SCRIPT, f"{self.server.origin}/bytes?size=4096")
        self.assertEqual(result["status"], 200)
        self.assertTrue(result["cancel"]["ok"])
        self.assertFalse(result["readAfter"]["ok"])

    def test_urls_outside_the_scope_are_refused(self):
        url = "http://127.0.0.1:9/outside"
        reply = self.host.invoke("plugin:http|fetch", {"clientConfig": get(url)})
        self.assertEqual(reply, {"ok": False, "error": f"url not allowed on the configured scope: {url}"})


if __name__ == "__main__":
    unittest.main()
