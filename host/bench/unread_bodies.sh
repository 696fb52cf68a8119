#!/usr/bin/env bash
# The HTTP service's resident size over 1,000 responses the page never reads.
set -euo pipefail
"${HOST_BUILD_DIR:?}/halvex_unread_bodies_bench"
