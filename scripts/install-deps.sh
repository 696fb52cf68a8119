#!/usr/bin/env bash
# Installs what the project needs and is missing: the Debian packages of deps/debian-packages.txt
# (through sudo when not root) and the npm packages of every committed lock file (npm ci).
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

wanted=$(grep -v -E '^\s*(#|$)' deps/debian-packages.txt)
command -v node >/dev/null && command -v npm >/dev/null || wanted="$wanted nodejs npm"

missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci wipes node_modules, so it runs only when the lock file changed since the last install.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "npm ci in web/"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
