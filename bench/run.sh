#!/usr/bin/env bash
# Benchmark: vrenk on a generated project of NX x NY cells and DAYS days.
#
#   bench/run.sh [NX] [NY] [DAYS]        (defaults 100 100 365)
#
# Builds the release preset (with the micro-benchmarks of bench/micro), generates the project into bench/data/NXxNYxDAYS
# (kept and reused while the parameters and the generator stay the same), runs
# build/release/vrenk in it, compares the run with the floor of reading the
# inputs and writing a file of the output's size, checks the merge with
# vrenk_checkmerge and ends with one summary line. Exit status 0 when vrenk
# ran and the check passed.
#
# Prints the figures to compare: MB of input per second, the time as a multiple of the
# floor measured in the same run, peak memory, and CPU use ((user + system) / wall: above
# 1.0 when both cores work).
#
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR and skips the
# configure and build steps. BENCH_BASELINE=FILE also runs another vrenk binary (an
# older build) on the same project in the same run, prints its figures and checks that
# both wrote the same output.
# Peak memory needs GNU time as /usr/bin/time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source bench/common.sh
bench_grid_args run.sh "$@"
seed=1
bench_build -DVRENK_BENCHMARKS=ON -- vrenk vrenk_genproject vrenk_checkmerge vrenk_micro_benchmarks

# Finds an executable built in the build tree.
find_bin() {
  local f
  for f in "$build/$1" "$build/tools/$1" "$build/src/$1"; do
    [[ -x $f && -f $f ]] && { echo "$f"; return; }
  done
  f=$(find "$build" -maxdepth 4 -type f -name "$1" -perm -u+x -print -quit)
  [[ -n $f ]] || { echo "bench: $1 not found in $build" >&2; exit 1; }
  echo "$f"
}
vrenk=$(find_bin vrenk)
genproject=$(find_bin vrenk_genproject)
checkmerge=$(find_bin vrenk_checkmerge)

# Seconds since the epoch with microseconds.
now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

name=${nx}x${ny}x${days}
proj=$root/bench/data/$name
hourly=$proj/radcl/hourly_met.r2c
daily=$proj/radcl/daily_met.r2c
output=$proj/radcl/merged_met.r2c

# Regenerate when the parameters or the generator's source changed.
stamp="nx=$nx ny=$ny days=$days seed=$seed start=2018-01-01 generator=$(sha256sum tools/vrenk_genproject.cpp | cut -c1-16)"
if [[ -f $proj/.stamp && $(cat "$proj/.stamp") == "$stamp" && -f $hourly && -f $daily ]]; then
  echo "bench: reusing $proj"
else
  rm -rf "$proj"
  t0=$(now)
  "$genproject" --out "$proj" --nx "$nx" --ny "$ny" --days "$days" --year 2018 --month 1 --day 1 \
    --seed "$seed"
  echo "bench: generated $proj in $(elapsed "$t0" "$(now)") s"
  echo "$stamp" >"$proj/.stamp"
fi

log=$proj/vrenk_console.log
timef=$(mktemp)
trap 'rm -f "$timef"' EXIT
[[ -x /usr/bin/time ]] || { echo "bench: /usr/bin/time not found (Debian package \"time\")" >&2; exit 1; }

# One run of a vrenk binary in the project: sets wall, rss_kb and cpu (user + system over
# wall). No standard input (a warning of the program waits for Enter).
run_vrenk() {
  rm -f "$output" "$proj"/debug/*
  mkdir -p "$proj/debug"
  local rc user sys
  set +e
  (cd "$proj" && /usr/bin/time -f '%e %M %U %S' -o "$timef" "$1" </dev/null >"$log" 2>&1)
  rc=$?
  set -e
  if ((rc != 0)); then
    echo "bench: $1 FAILED with exit status $rc; last lines of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  [[ -f $output ]] || { echo "bench: $1 wrote no $output" >&2; exit 1; }
  read -r wall rss_kb user sys < <(tail -n 1 "$timef")
  cpu=$(awk -v u="$user" -v s="$sys" -v w="$wall" 'BEGIN { printf "%.2f", (w > 0 ? (u + s) / w : 0) }')
}

if [[ -n ${BENCH_BASELINE:-} ]]; then
  run_vrenk "$BENCH_BASELINE"
  base_wall=$wall base_rss_kb=$rss_kb base_cpu=$cpu
  grep -v '^:CreationDate' "$output" >"$proj/baseline_output.r2c"
fi
run_vrenk "$vrenk"
if [[ -n ${BENCH_BASELINE:-} ]]; then
  if cmp -s "$proj/baseline_output.r2c" <(grep -v '^:CreationDate' "$output"); then same=yes; else same=NO; fi
  rm -f "$proj/baseline_output.r2c"
fi

# The floor: reading both inputs and writing a file of the output's size.
t0=$(now)
cat "$hourly" "$daily" >/dev/null
t1=$(now)
copy=$(mktemp "${TMPDIR:-/tmp}/vrenk_bench_copy.XXXXXX")
cp "$output" "$copy"
t2=$(now)
rm -f "$copy"
floor=$(elapsed "$t0" "$t2")

in_bytes=$(($(stat -c %s "$hourly") + $(stat -c %s "$daily")))
out_bytes=$(stat -c %s "$output")
# Figures of one run: MB/s of input, multiple of the floor, peak memory.
figures() {
  awk -v i="$in_bytes" -v w="$1" -v f="$floor" -v k="$2" \
    'BEGIN { printf "%.1f %.2f %.1fMB\n", (w > 0 ? i / 1e6 / w : 0), (f > 0 ? w / f : 0), k / 1024 }'
}
read -r in_mb out_mb < <(awk -v i="$in_bytes" -v o="$out_bytes" 'BEGIN { printf "%.1f %.1f\n", i / 1e6, o / 1e6 }')
read -r rate ratio rss < <(figures "$wall" "$rss_kb")

echo "bench: wall time      ${wall} s"
echo "bench: peak RSS       ${rss}"
echo "bench: CPU use        ${cpu} (user + system over wall)"
echo "bench: input          ${in_mb} MB (hourly + daily), ${rate} MB/s"
echo "bench: output         ${out_mb} MB"
echo "bench: floor          ${floor} s (cat inputs $(elapsed "$t0" "$t1") s + copy output $(elapsed "$t1" "$t2") s); vrenk x${ratio}"
if [[ -n ${BENCH_BASELINE:-} ]]; then
  read -r base_rate base_ratio base_rss < <(figures "$base_wall" "$base_rss_kb")
  echo "bench: baseline       ${base_wall} s, ${base_rate} MB/s, x${base_ratio} floor, peak ${base_rss}, CPU ${base_cpu}; same output: ${same}"
fi

set +e
"$checkmerge" --project "$proj" >"$proj/checkmerge.log" 2>&1
check_rc=$?
set -e
sed 's/^/check: /' "$proj/checkmerge.log"
case $check_rc in
  0) check=ok ;;
  1) check=mismatch ;;
  *) check=error ;;
esac

printf 'bench: %s input=%sMB wall=%ss rate=%sMB/s rss=%s cpu=%s floor=%ss x%s check=%s\n' \
  "$name" "$in_mb" "$wall" "$rate" "$rss" "$cpu" "$floor" "$ratio" "$check"
[[ $check == ok && ${same:-yes} == yes ]]
