#!/usr/bin/env bash
# Visible cost of disabling accelerated compositing for our UI (compositing_bench.py).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="${HOST_TEST_BUILD_DIR:?}/src/platform"
HALVEX_WINDOW_CAPTURE="$tree/window_capture" exec "$here/../tests/window/run_window_tests.sh" \
    "$tree/halvex-agent" "${HOST_TEST_DIST:?}" --script "$here/compositing_bench.py"
