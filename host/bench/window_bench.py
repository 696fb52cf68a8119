"""Throughput and latency of the host's HTTP service through the bridge, against the page's own
fetch of the same loopback URLs, in one run (medians of several runs)."""

import json
import os
import statistics

from host_harness import Host, UserFolders
from loopback_server import LoopbackServer

RUNS = int(os.environ.get("HALVEX_BENCH_RUNS", "5"))
SIZE = 20 * 1024 * 1024
EVENTS = 200

# Each script reports elapsed milliseconds measured in the page.
BRIDGE_DOWNLOAD = """
const [url, done] = arguments; const invoke = window.__HALVEX_HOST__.invoke;
(async () => {
    const start = performance.now();
    const rid = await invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [], data: null } });
    const response = await invoke('plugin:http|fetch_send', { rid });
    let bytes = 0;
    for (;;) { const r = await invoke('plugin:http|fetch_read_body', { rid: response.rid });
               if (r[r.length - 1] === 1) break; bytes += r.length - 1; }
    done({ ms: performance.now() - start, bytes });
})().catch((e) => done({ error: e.message }));
"""
PAGE_DOWNLOAD = """
const [url, done] = arguments;
(async () => { const start = performance.now(); const b = await (await fetch(url)).arrayBuffer();
               done({ ms: performance.now() - start, bytes: b.byteLength }); })().catch((e) => done({ error: e.message }));
"""
BRIDGE_UPLOAD = """
const [url, size, done] = arguments; const invoke = window.__HALVEX_HOST__.invoke;
const data = new Uint8Array(size).fill(7);
(async () => {
    const start = performance.now();
    const rid = await invoke('plugin:http|fetch', { clientConfig: { method: 'POST', url, headers: [], data } });
    const response = await invoke('plugin:http|fetch_send', { rid });
    for (;;) { const r = await invoke('plugin:http|fetch_read_body', { rid: response.rid }); if (r[r.length - 1] === 1) break; }
    done({ ms: performance.now() - start, bytes: size });
})().catch((e) => done({ error: e.message }));
"""
PAGE_UPLOAD = """
const [url, size, done] = arguments; const data = new Uint8Array(size).fill(7);
(async () => { const start = performance.now(); await (await fetch(url, { method: 'POST', body: data })).text();
               done({ ms: performance.now() - start, bytes: size }); })().catch((e) => done({ error: e.message }));
"""
# Per-event latency: the server sends one small chunk per release; the page releases the next one
# as soon as it has read the previous, so each round trip is one event through the path measured.
BRIDGE_EVENTS = """
const [url, releaseUrl, count, done] = arguments; const invoke = window.__HALVEX_HOST__.invoke;
(async () => {
    const rid = await invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [], data: null } });
    const response = await invoke('plugin:http|fetch_send', { rid });
    const start = performance.now(); let events = 0;
    for (;;) { const r = await invoke('plugin:http|fetch_read_body', { rid: response.rid });
               if (r[r.length - 1] === 1) break; events += 1; if (events < count) await fetch(releaseUrl); }
    done({ ms: performance.now() - start, events });
})().catch((e) => done({ error: e.message }));
"""
PAGE_EVENTS = """
const [url, releaseUrl, count, done] = arguments;
(async () => {
    const reader = (await fetch(url)).body.getReader();
    const start = performance.now(); let events = 0;
    for (;;) { const { done: end } = await reader.read(); if (end) break; events += 1; if (events < count) await fetch(releaseUrl); }
    done({ ms: performance.now() - start, events });
})().catch((e) => done({ error: e.message }));
"""


def median_ms(host, script, *args):
    runs = []
    for _ in range(RUNS):
        result = host.run_async(script, *args)
        if "error" in result:
            raise RuntimeError(result["error"])
        runs.append(result["ms"])
    return statistics.median(runs)


def main():
    folders, server = UserFolders(), LoopbackServer()
    host = Host(folders, test_scope=[server.origin])
    report = {}
    try:
        download = f"{server.origin}/bytes?size={SIZE}"
        upload = f"{server.origin}/echo"
        mb = SIZE / 1e6
        report["download_bridge_MBps"] = mb / (median_ms(host, BRIDGE_DOWNLOAD, download) / 1000)
        report["download_page_fetch_MBps"] = mb / (median_ms(host, PAGE_DOWNLOAD, download) / 1000)
        report["upload_bridge_MBps"] = mb / (median_ms(host, BRIDGE_UPLOAD, upload, SIZE) / 1000)
        report["upload_page_fetch_MBps"] = mb / (median_ms(host, PAGE_UPLOAD, upload, SIZE) / 1000)
        per_event = {}
        for name, script in (("bridge", BRIDGE_EVENTS), ("page_fetch", PAGE_EVENTS)):
            runs = []
            for run in range(RUNS):
                request_id = f"{name}-{run}"
                result = host.run_async(script, f"{server.origin}/chunks?n={EVENTS}&id={request_id}",
                                        f"{server.origin}/release?id={request_id}", EVENTS)
                runs.append(result["ms"] / result["events"])
            per_event[name] = statistics.median(runs)
        report["event_ms_bridge"] = per_event["bridge"]
        report["event_ms_page_fetch"] = per_event["page_fetch"]
        report["event_added_latency_ms"] = per_event["bridge"] - per_event["page_fetch"]
    finally:
        host.close()
        server.close()
        folders.cleanup()
    for key, value in report.items():
        print(f"{key:28s} {value:10.2f}")
    print(json.dumps({"goals": {"bridge_MBps_both_ways": ">= 40", "event_added_latency_ms": "<= 2"}}))


if __name__ == "__main__":
    main()
