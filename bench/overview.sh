#!/usr/bin/env bash
# Benchmark: many small projects, as a hydrologist runs many basins on one workstation.
#
#   bench/overview.sh [N]        (default 100)
#
# Generates N small projects (20 x 15 cells, 5 days of storms, one seed each) into
# bench/data/overview_N/basins (kept and reused), runs vrenk and vrenk_report in each with
# GNU parallel, one job per core, as the README shows it, then the overview of them all.
# Prints the time of each step and checks the target: the overview in under 10 s. Exit
# status 0 when it is met.
#
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR and skips the build.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source bench/common.sh
count=${1:-100}
[[ $count =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/overview.sh [N]" >&2; exit 2; }
command -v parallel >/dev/null || { echo "bench: GNU parallel is needed (Debian package \"parallel\")" >&2; exit 1; }
bench_build -- vrenk vrenk_report vrenk_genproject
export PATH="$build:$build/tools:$PATH"

data=$root/bench/data/overview_$count
if [[ ! -f $data/basins/$(printf 'b%03d' "$count")/radcl/daily_met.r2c ]]; then
  echo "bench: generating $count projects in $data"
  rm -rf "$data"
  mkdir -p "$data/basins"
  seq 1 "$count" | parallel --will-cite \
    "vrenk_genproject --out $data/basins/b\$(printf %03d {}) --nx 20 --ny 15 --days 5 --seed {} >/dev/null"
fi
cd "$data"
rm -rf overview basins/*/report

seconds() { date +%s.%N; }
start=$(seconds)
parallel --will-cite 'cd {} && { vrenk </dev/null >vrenk.log; vrenk_report --quiet >report.log; }' ::: basins/*/
runs=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.2f", b - a }')
start=$(seconds)
vrenk_report --overview overview basins/*/ >/dev/null
overview=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.2f", b - a }')
rows=$(($(wc -l < overview/overview.csv) - 1))

awk -v runs="$runs" -v ov="$overview" -v n="$count" -v rows="$rows" 'BEGIN {
  ok = ov < 10 && rows == n
  printf "bench: vrenk and vrenk_report in %d projects with GNU parallel: %.2f s (%.3f s a project)\n", n, runs, runs / n
  printf "bench: overview of %d projects: %.2f s (target under 10 s), %d rows   %s\n", n, ov, rows, ok ? "ok" : "MISSED"
  printf "bench: overview %d projects time=%.2fs runs=%.2fs %s\n", n, ov, runs, ok ? "ok" : "missed"
  exit !ok
}'
