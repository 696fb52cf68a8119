#!/usr/bin/env bash
# Serves the built web deployment. Until the local service exists, Vite's preview server serves dist/.
set -euo pipefail
cd "$(dirname "$0")/../web"
echo "Serving the web deployment with Vite's preview server at http://127.0.0.1:4173/ (Ctrl+C stops)."
exec npx vite preview --logLevel warn
