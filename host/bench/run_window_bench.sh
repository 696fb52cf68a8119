#!/usr/bin/env bash
# Window benchmarks of the host: HTTP service throughput both ways and per-event latency through
# the bridge, each against the page's own fetch of the same loopback URL. Needs the automation
# build (HOST_TEST_BUILD_DIR) and the Web UI it embeds (HOST_TEST_DIST); reuses the window tests'
# Xvfb and D-Bus session setup.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/../tests/window/run_window_tests.sh" "${HOST_TEST_BUILD_DIR:?}/src/platform/halvex-agent" \
    "${HOST_TEST_DIST:?}" --script "$here/window_bench.py"
