#!/usr/bin/env bash
# Runs Halvex Agent locally: halvex-service with the local deployment profile on 127.0.0.1:8787, serving
# the web deployment (dist/), the account/document API (/v1) and the REST API (/api), and, when a display
# is present, the desktop window. The first start creates the demo workspace; its sign-in is printed on
# every start. Ctrl+C (or closing the window) stops everything.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
service="$repo/build/service/halvex-service"
deploy="$repo/deploy/local.env"
data_dir="${HALVEX_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/org.halvexbi.agent/service}"
port=8787
url="http://127.0.0.1:$port/"

if [[ ! -x "$service" ]]; then
  echo "run.sh: $service is missing; run 'make build' first." >&2
  exit 1
fi

"$service" --seed-demo --data "$data_dir" --deploy "$deploy"

"$service" --port "$port" --data "$data_dir" --static "$repo/dist" --deploy "$deploy" &
service_pid=$!
stop_all() {
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Wait until the service accepts connections, or report why it did not start.
until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
  if ! kill -0 "$service_pid" 2>/dev/null; then
    wait "$service_pid" || exit $?
    exit 1
  fi
  sleep 0.1
done
echo
echo "Halvex Agent is served at $url (Ctrl+C stops)."

# --- Desktop window -------------------------------------------------------------------------------
# With a display the desktop host opens beside the service; closing its window stops everything.
# Without one, the web deployment above is the way in.
agent="$repo/build/host/src/platform/halvex-agent"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "Opening the Halvex Agent window."
  "$agent"
else
  echo "No display: open $url in a browser."
  wait "$service_pid"
fi
