#!/usr/bin/env bash
# Runs the window tests against a test build of the host: its own X server (Xvfb on a free display)
# and its own D-Bus session, both ended when the tests end.
# Usage: run_window_tests.sh <halvex-agent built with HALVEX_AUTOMATION> <dist folder it embeds> [test name...]
#        run_window_tests.sh <halvex-agent> <dist> --script <python file>   (benchmarks: same setup)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export HALVEX_HOST_BINARY="$1"
export HALVEX_DIST_DIR="$2"
shift 2

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# GLib must not launch a session bus of its own; dbus-run-session provides one and ends it.
unset DBUS_SESSION_BUS_ADDRESS

cd "$here"
# Scripts run with --script (benchmarks, the desktop end-to-end test) import the harness from here.
export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"
if [[ "${1:-}" == "--script" ]]; then
    exec_args=("$2")
elif [[ $# -gt 0 ]]; then
    exec_args=(-m unittest -v "$@")
else
    exec_args=(-m unittest discover -v -s "$here" -p "test_*.py")
fi
dbus-run-session -- python3 "${exec_args[@]}"
