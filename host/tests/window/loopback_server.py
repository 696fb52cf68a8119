"""Loopback HTTP server the window tests point the host's HTTP service at.

Routes (every response allows any origin, so the page's own fetch can reach it too):
  GET  /chunks?n=N&id=ID  chunked body of N chunks "chunk-<i>;"; each chunk after the first is
                          sent only once /release?id=ID was called, so every chunk arrives alone
  GET  /held?id=ID        answers 200 "held" once /release?id=ID was called
  GET  /release?id=ID     lets the waiting request ID send its next part
  GET  /arrived?id=ID     answers once the held request ID has reached the server
  GET  /empty             204 without a body
  GET  /bytes?size=N      N bytes, byte i = i % 251
  POST /echo              {"length", "sha256"} of the request body and the headers it carried
  GET  /foreign-frame     an HTML page that tells its parent it loaded
"""

import hashlib
import http.server
import json
import threading
import urllib.parse
from collections import Counter, defaultdict

RELEASE_TIMEOUT = 30


def pattern_bytes(size):
    block = bytes(i % 251 for i in range(251 * 4096))
    return (block * (size // len(block) + 1))[:size]


class LoopbackServer:
    def __init__(self):
        self.hits = Counter()
        self._releases = defaultdict(lambda: threading.Semaphore(0))
        self._arrivals = defaultdict(threading.Event)
        self._lock = threading.Lock()
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), self._handler_class())
        self.httpd.daemon_threads = True
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        self._thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self._thread.start()

    def release_of(self, request_id):
        with self._lock:
            return self._releases[request_id]

    def arrival_of(self, request_id):
        with self._lock:
            return self._arrivals[request_id]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def _handler_class(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *_args):
                pass

            def _query(self):
                return {k: v[0] for k, v in urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).items()}

            def _send(self, status, body=b"", content_type="text/plain"):
                self.send_response(status)
                self.send_header("Access-Control-Allow-Origin", "*")
                if status != 204:
                    self.send_header("Content-Type", content_type)
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if body:
                    self.wfile.write(body)

            def _wait_release(self, request_id):
                if not server.release_of(request_id).acquire(timeout=RELEASE_TIMEOUT):
                    raise TimeoutError(f"request {request_id} was never released")

            def do_GET(self):
                route = urllib.parse.urlsplit(self.path).path
                server.hits[route] += 1
                query = self._query()
                if route == "/chunks":
                    self._chunks(int(query["n"]), query["id"])
                elif route == "/held":
                    server.arrival_of(query["id"]).set()
                    self._wait_release(query["id"])
                    self._send(200, b"held")
                elif route == "/arrived":
                    if not server.arrival_of(query["id"]).wait(timeout=RELEASE_TIMEOUT):
                        raise TimeoutError(f"request {query['id']} never arrived")
                    self._send(200, b"arrived")
                elif route == "/release":
                    server.release_of(query["id"]).release()
                    self._send(200, b"released")
                elif route == "/empty":
                    self._send(204)
                elif route == "/bytes":
                    self._send(200, pattern_bytes(int(query["size"])), "application/octet-stream")
                elif route == "/foreign-frame":
                    page = b"<script>parent.postMessage('foreign frame loaded', '*')</script>"
                    self._send(200, page, "text/html")
                else:
                    self._send(404, b"no such route")

            def do_POST(self):
                route = urllib.parse.urlsplit(self.path).path
                server.hits[route] += 1
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                if route != "/echo":
                    self._send(404, b"no such route")
                    return
                answer = {"length": len(body), "sha256": hashlib.sha256(body).hexdigest(),
                          "headers": {k.lower(): v for k, v in self.headers.items()}}
                self._send(200, json.dumps(answer).encode(), "application/json")

            def _chunks(self, count, request_id):
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Type", "text/plain")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for i in range(count):
                    if i > 0:
                        self._wait_release(request_id)
                    data = f"chunk-{i};".encode()
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
                    self.wfile.flush()
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()

        return Handler
