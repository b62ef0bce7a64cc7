#!/usr/bin/env bash
# Benchmark: what --fill-dry=neighbours:3 costs against a run without it.
#
#   bench/fill_cost.sh [NX] [NY] [DAYS]        (defaults 100 100 365)
#
# Generates a project (kept in bench/data/fill_cost_NXxNYxDAYS and reused while the
# parameters and the generator stay the same) whose hourly rain is lost in a wedge of
# BENCH_WEDGE degrees (default 155) for the whole run: on the default grid and year that
# leaves 10 % of the cell-days dry with a daily value above 0, the generator says how many.
# Then runs vrenk without the option and with it in turn, BENCH_RUNS times each (default
# 7, after one run of each that is not counted), under GNU time, and prints the median
# user, system and wall seconds of each and the ratios of the medians (fill / none).
#
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR and skips the build step;
# BENCH_METHOD=METHOD measures another method (default neighbours:3).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source bench/common.sh
bench_grid_args fill_cost.sh "$@"
wedge=${BENCH_WEDGE:-155}
runs=${BENCH_RUNS:-7}
method=${BENCH_METHOD:-neighbours:3}
bench_build -- vrenk vrenk_genproject
vrenk=$build/vrenk
genproject=$build/tools/vrenk_genproject
[[ -x /usr/bin/time ]] || { echo "bench: /usr/bin/time not found (Debian package \"time\")" >&2; exit 1; }

proj=$root/bench/data/fill_cost_${nx}x${ny}x${days}
stamp="nx=$nx ny=$ny days=$days wedge=$wedge generator=$(sha256sum tools/vrenk_genproject.cpp | cut -c1-16)"
if [[ -f $proj/.stamp && $(cat "$proj/.stamp") == "$stamp" ]]; then
  echo "bench: reusing $proj"
else
  rm -rf "$proj"
  "$genproject" --out "$proj" --nx "$nx" --ny "$ny" --days "$days" --blank-wedge "$wedge:1-$days" | sed 's/^/bench: /'
  echo "$stamp" >"$proj/.stamp"
fi

timef=$(mktemp)
trap 'rm -f "$timef"' EXIT
# One run of vrenk with the arguments after the first; appends "user sys wall" to the file
# named by the first, when it is not empty.
run() {
  local figures=$1
  shift
  rm -f "$proj/radcl/merged_met.r2c" "$proj"/debug/*
  (cd "$proj" && /usr/bin/time -f '%U %S %e' -o "$timef" "$vrenk" "$@" </dev/null >"$proj/console.txt" 2>&1) || {
    echo "bench: vrenk $* failed; last lines:" >&2
    tail -n 20 "$proj/console.txt" >&2
    exit 1
  }
  [[ -z $figures ]] || tail -n 1 "$timef" >>"$figures"
}
none=$(mktemp)
fill=$(mktemp)
trap 'rm -f "$timef" "$none" "$fill"' EXIT
run "" && run "" --fill-dry="$method"
grep -A1 '^Filled' "$proj/console.txt" | sed 's/^/bench: /'
for ((k = 0; k < runs; ++k)); do
  run "$none"
  run "$fill" --fill-dry="$method"
done

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of figure $2 (1 user, 2 system, 3 wall, 4 user + system) in file $1.
figure() { awk -v f="$2" '{ print (f == 4) ? $1 + $2 : $f }' "$1" | median; }
printf 'bench: %-24s %8s %8s %8s   (median seconds of %d runs)\n' "" user system wall "$runs"
printf 'bench: %-24s %8s %8s %8s\n' "without the option" "$(figure "$none" 1)" "$(figure "$none" 2)" "$(figure "$none" 3)"
printf 'bench: %-24s %8s %8s %8s\n' "--fill-dry=$method" "$(figure "$fill" 1)" "$(figure "$fill" 2)" "$(figure "$fill" 3)"
ratio() { awk -v a="$(figure "$fill" "$1")" -v b="$(figure "$none" "$1")" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
echo "bench: ratios of the medians, with / without: user $(ratio 1), system $(ratio 2), user+system $(ratio 4), wall $(ratio 3)"
