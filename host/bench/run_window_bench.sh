#!/usr/bin/env bash
# Window benchmarks of the host: HTTP service throughput both ways and per-event latency through
# the bridge, each against the page's own fetch of the same loopback URL.
# Usage: run_window_bench.sh <halvex-agent built with HALVEX_AUTOMATION> <dist folder it embeds>
# Reuses the window tests' Xvfb and D-Bus session setup.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/../tests/window/run_window_tests.sh" "$1" "$2" --script "$here/window_bench.py"
