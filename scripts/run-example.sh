#!/usr/bin/env bash
# Builds vrenk (release), runs it on the bundled example project and writes the
# project's merge report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vrenk vrenk_report
cd examples/grand_river
mkdir -p debug
../../build/release/vrenk </dev/null
echo
../../build/release/tools/vrenk_report
echo
echo "Output: examples/grand_river/radcl/merged_met.r2c"
echo "Debug:  examples/grand_river/debug/vrenk_debug.txt, examples/grand_river/debug/vrenk_daily_vs_hrly.txt"
echo "Report: open examples/grand_river/report/index.html in a browser (tables: daily_balance.csv, cells.csv)"
