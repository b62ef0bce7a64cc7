#!/usr/bin/env bash
# Builds vrenk (release) and runs it on the bundled example project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vrenk
cd examples/grand_river
mkdir -p debug
../../build/release/vrenk </dev/null
echo
echo "Output: examples/grand_river/radcl/merged_met.r2c"
echo "Debug:  examples/grand_river/debug/vrenk_debug.txt, examples/grand_river/debug/vrenk_daily_vs_hrly.txt"
