#!/usr/bin/env bash
# Start-up time and memory of halvex-agent against a bare WebKitGTK window (startup_bench.py).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
HALVEX_BARE_WINDOW="${HOST_BUILD_DIR:?}/src/platform/bare_window" exec "$here/../tests/window/run_window_tests.sh" \
    "$HOST_BUILD_DIR/src/platform/halvex-agent" "${DIST_DIR:?}" --script "$here/startup_bench.py"
