#!/usr/bin/env bash
# Benchmark (d): decompress-and-serve time of the main script from the embedded asset table.
set -euo pipefail
"${HOST_BUILD_DIR:?}/halvex_asset_bench"
