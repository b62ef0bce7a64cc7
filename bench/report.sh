#!/usr/bin/env bash
# Benchmark: vrenk_report against vrenk on the benchmark project of bench/run.sh.
#
#   bench/report.sh [NX] [NY] [DAYS]        (defaults 100 100 365)
#
# Uses bench/data/NXxNYxDAYS (made by `bash bench/run.sh NX NY DAYS` when absent),
# runs vrenk in it for its time and for the output the report reads, then
# vrenk_report on the same project, both under GNU time. Prints wall time and
# peak memory of both and checks the targets: the report takes at most vrenk's
# own time on the year of 100 x 100 cells (on larger grids the time is only shown:
# the report reads the output too, which vrenk only writes), and at most the grids it
# holds plus 64 MB of memory on every project. Exit status 0 when the targets are met.
#
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR and skips the build.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source bench/common.sh
bench_grid_args report.sh "$@"
[[ -x /usr/bin/time ]] || { echo "bench: /usr/bin/time is needed (Debian package \"time\")" >&2; exit 1; }
bench_build -- vrenk vrenk_report vrenk_genproject vrenk_checkmerge
vrenk=$build/vrenk
report=$build/tools/vrenk_report
[[ -x $vrenk && -x $report ]] || { echo "bench: vrenk or vrenk_report not built in $build" >&2; exit 1; }

proj=$root/bench/data/${nx}x${ny}x${days}
if [[ ! -f $proj/radcl/hourly_met.r2c || ! -f $proj/radcl/daily_met.r2c ]]; then
  echo "bench: generating $proj with bench/run.sh"
  bash bench/run.sh "$nx" "$ny" "$days" >/dev/null
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/vrenk_report_bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir -p "$proj/debug"

(cd "$proj" && /usr/bin/time -f '%e %M' -o "$out/vrenk.time" "$vrenk" </dev/null >"$out/vrenk.log" 2>&1) ||
  { echo "bench: vrenk failed; last lines:" >&2; tail -n 5 "$out/vrenk.log" >&2; exit 1; }
(cd "$proj" && /usr/bin/time -f '%e %M' -o "$out/report.time" "$report" --quiet --out "$out/report" \
  >"$out/report.log" 2>&1) || { echo "bench: vrenk_report failed:" >&2; cat "$out/report.log" >&2; exit 1; }

read -r vrenk_s vrenk_kb < <(tail -n 1 "$out/vrenk.time")
read -r report_s report_kb < <(tail -n 1 "$out/report.time")
# The grids the report holds: per cell four float grids of the day and its byte grid of
# asterisk cells, a frame buffer, and the season's totals (five double, two float: the
# peak intensities, and four 32-bit grids); and the frames its readers hold ahead of
# the merge on a second core: the hourly input's up to 48 MB, the daily input's and the
# output's up to 8 MB each, 2 to 26 frames each.
grids_mb=$(awk -v n=$((nx * ny)) 'BEGIN {
  frame = n * 4 / 1048576
  ahead = 0
  split("48 8 8", budget, " ")
  for (k = 1; k <= 3; ++k) { f = int(budget[k] / frame); f = f < 2 ? 2 : f > 26 ? 26 : f; ahead += f * frame }
  printf "%.1f", n * (4 * 4 + 1 + 4 + 5 * 8 + 2 * 4 + 4 * 4) / 1048576 + ahead
}')
in_mb=$(du -cm "$proj/radcl/hourly_met.r2c" "$proj/radcl/daily_met.r2c" "$proj/radcl/merged_met.r2c" | tail -n 1 | cut -f1)

awk -v vs="$vrenk_s" -v vk="$vrenk_kb" -v rs="$report_s" -v rk="$report_kb" -v g="$grids_mb" -v mb="$in_mb" \
  -v name="${nx}x${ny}x${days}" 'BEGIN {
  timed = name == "100x100x365"
  time_ok = !timed || rs <= vs
  mem_ok = rk / 1024 <= g + 64
  printf "bench: vrenk         %6.2f s  peak %6.1f MB\n", vs, vk / 1024
  printf "bench: vrenk_report  %6.2f s  peak %6.1f MB  (reads %d MB: inputs and output)\n", rs, rk / 1024, mb
  if (timed)
    printf "bench: time   report/vrenk = %.2f (target at most 1)            %s\n", rs / vs, time_ok ? "ok" : "MISSED"
  else
    printf "bench: time   report/vrenk = %.2f (no time target at this size)\n", rs / vs
  printf "bench: memory %.1f MB against %.1f MB of grids + 64 MB            %s\n", rk / 1024, g, mem_ok ? "ok" : "MISSED"
  printf "bench: report %s time=%.2fs/%.2fs rss=%.1fMB/%.1fMB %s\n", name, rs, vs, rk / 1024, vk / 1024,
         (time_ok && mem_ok) ? "ok" : "missed"
  exit !(time_ok && mem_ok)
}'
