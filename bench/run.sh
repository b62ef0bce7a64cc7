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
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR and skips the
# configure and build steps.
# Peak memory needs GNU time as /usr/bin/time (Debian package "time").
set -euo pipefail

nx=${1:-100}
ny=${2:-100}
days=${3:-365}
seed=1
for v in "$nx" "$ny" "$days"; do
  [[ $v =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/run.sh [NX] [NY] [DAYS]" >&2; exit 2; }
done

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [[ -n ${BENCH_BUILD_DIR:-} ]]; then
  build=$BENCH_BUILD_DIR
else
  build=build/release
  cmake --preset release -DVRENK_BENCHMARKS=ON >/dev/null
  cmake --build --preset release --target vrenk vrenk_genproject vrenk_checkmerge vrenk_micro_benchmarks
fi
build=$(cd "$build" && pwd)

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

rm -f "$output" "$proj"/debug/*
mkdir -p "$proj/debug"
log=$proj/vrenk_console.log
timef=$(mktemp)
trap 'rm -f "$timef"' EXIT

# The run: no standard input (a warning of the program waits for Enter).
set +e
if [[ -x /usr/bin/time ]]; then
  (cd "$proj" && /usr/bin/time -f '%e %M' -o "$timef" "$vrenk" </dev/null >"$log" 2>&1)
  rc=$?
  read -r wall rss_kb < <(tail -n 1 "$timef")
else
  echo "bench: /usr/bin/time not found (Debian package \"time\"): peak memory unknown"
  t0=$(now)
  (cd "$proj" && "$vrenk" </dev/null >"$log" 2>&1)
  rc=$?
  wall=$(elapsed "$t0" "$(now)")
  rss_kb=
fi
set -e
if ((rc != 0)); then
  echo "bench: vrenk FAILED with exit status $rc; last lines of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
[[ -f $output ]] || { echo "bench: vrenk wrote no $output" >&2; exit 1; }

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
read -r in_mb out_mb rate ratio < <(awk -v i="$in_bytes" -v o="$out_bytes" -v w="$wall" -v f="$floor" \
  'BEGIN { printf "%.1f %.1f %.1f %.1f\n", i / 1e6, o / 1e6, (w > 0 ? i / 1e6 / w : 0), (f > 0 ? w / f : 0) }')
if [[ -n $rss_kb ]]; then
  rss=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1fMB", k / 1024 }')
else
  rss=unknown
fi

echo "bench: wall time      ${wall} s"
echo "bench: peak RSS       ${rss}"
echo "bench: input          ${in_mb} MB (hourly + daily), ${rate} MB/s"
echo "bench: output         ${out_mb} MB"
echo "bench: floor          ${floor} s (cat inputs $(elapsed "$t0" "$t1") s + copy output $(elapsed "$t1" "$t2") s); vrenk x${ratio}"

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

printf 'bench: %s input=%sMB wall=%ss rate=%sMB/s rss=%s floor=%ss x%s check=%s\n' \
  "$name" "$in_mb" "$wall" "$rate" "$rss" "$floor" "$ratio" "$check"
[[ $check == ok ]]
