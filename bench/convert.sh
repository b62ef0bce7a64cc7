#!/usr/bin/env bash
# Benchmark of vrenk_convert on the benchmark project's files.
#
#   bench/convert.sh [NX] [NY] [DAYS]        (defaults 100 100 365)
#
# Uses the project that bench/run.sh generates in bench/data/NXxNYxDAYS (runs it first
# when the project or vrenk's output is missing), then times
#   1. the hourly input, r2c to NetCDF (rate in MB of r2c text read per second);
#   2. that NetCDF back to r2c (rate in MB of r2c text written per second);
#   3. vrenk's own run on the project, for its output rate (MB written per second of the
#      whole run, reading and merging included);
#   4. vrenk's output to NetCDF and back, which writes the same text in the same layout
#      as vrenk did, so its rate compares directly with step 3; the frames written must be
#      identical to vrenk's.
# Timings are wall clock with user and system CPU; on a busy machine compare the CPU
# figures. Work files go to bench/data/convert/ and are removed at the end.
#
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR and skips the build.
# Needs GNU time as /usr/bin/time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source bench/common.sh
bench_grid_args convert.sh "$@"
bench_build -- vrenk vrenk_convert vrenk_genproject vrenk_checkmerge
vrenk=$build/vrenk
convert=$build/tools/convert/vrenk_convert
[[ -x $vrenk && -x $convert ]] || { echo "bench: vrenk or vrenk_convert not found in $build" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench: /usr/bin/time not found (Debian package \"time\")" >&2; exit 1; }

proj=$root/bench/data/${nx}x${ny}x${days}
hourly=$proj/radcl/hourly_met.r2c
merged=$proj/radcl/merged_met.r2c
if [[ ! -f $hourly || ! -f $merged ]]; then
  echo "bench: $proj or its output is missing: running bench/run.sh $nx $ny $days"
  BENCH_BUILD_DIR=$build bash bench/run.sh "$nx" "$ny" "$days"
fi

work=$root/bench/data/convert
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
timef=$work/time

# Runs a command under GNU time; sets wall, user, sys and rss_mb.
timed() {
  /usr/bin/time -f '%e %U %S %M' -o "$timef" "$@" >"$work/stdout" 2>&1 || {
    echo "bench: FAILED: $*" >&2
    cat "$work/stdout" >&2
    exit 1
  }
  read -r wall user sys rss_kb < <(tail -n 1 "$timef")
  rss_mb=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')
}
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }
rate() { awk -v m="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? m / s : 0) }'; }
cpu() { awk -v u="$1" -v s="$2" 'BEGIN { printf "%.2f", u + s }'; }
report() {  # LABEL MB
  local r c
  r=$(rate "$2" "$wall")
  c=$(cpu "$user" "$sys")
  echo "bench: $1: $2 MB in ${wall} s wall = ${r} MB/s; CPU ${c} s (user ${user}, sys ${sys}) = $(rate "$2" "$c") MB/s; peak RSS ${rss_mb} MB"
}

echo "bench: load average $(cut -d' ' -f1-3 /proc/loadavg)"

timed "$convert" --quiet "$hourly" "$work/hourly.nc"
hourly_mb=$(mb "$hourly")
report "hourly r2c to NetCDF (r2c read)" "$hourly_mb"
echo "bench:   NetCDF file $(mb "$work/hourly.nc") MB"
to_nc_rate=$(rate "$hourly_mb" "$wall")
to_nc_cpu_rate=$(rate "$hourly_mb" "$(cpu "$user" "$sys")")

timed "$convert" --quiet "$work/hourly.nc" "$work/hourly.r2c"
report "hourly NetCDF to r2c (r2c written, $(sed 's/.*values with \([^,]*\),.*/\1/' "$work/stdout"))" "$(mb "$work/hourly.r2c")"
rm -f "$work/hourly.r2c"

mkdir -p "$proj/debug"
rm -f "$merged"
timed bash -c "cd '$proj' && '$vrenk' </dev/null"
merged_mb=$(mb "$merged")
report "vrenk run (its output written)" "$merged_mb"
vrenk_rate=$(rate "$merged_mb" "$wall")
vrenk_cpu_rate=$(rate "$merged_mb" "$(cpu "$user" "$sys")")

timed "$convert" --quiet "$merged" "$work/merged.nc"
report "vrenk output r2c to NetCDF (r2c read)" "$merged_mb"
timed "$convert" --quiet "$work/merged.nc" "$work/merged.r2c"
report "vrenk output NetCDF to r2c (r2c written)" "$(mb "$work/merged.r2c")"
back_rate=$(rate "$(mb "$work/merged.r2c")" "$wall")
back_cpu_rate=$(rate "$(mb "$work/merged.r2c")" "$(cpu "$user" "$sys")")
if cmp -s <(sed -n '/^:endHeader/,$p' "$merged") <(sed -n '/^:endHeader/,$p' "$work/merged.r2c"); then
  same=identical
else
  same=DIFFERENT
fi
echo "bench:   frames written back: $same to vrenk's"

printf 'bench: convert %sx%sx%s to_nc=%sMB/s (cpu %s) back=%sMB/s (cpu %s) vrenk_output=%sMB/s (cpu %s) frames=%s\n' \
  "$nx" "$ny" "$days" "$to_nc_rate" "$to_nc_cpu_rate" "$back_rate" "$back_cpu_rate" "$vrenk_rate" "$vrenk_cpu_rate" "$same"
[[ $same == identical ]]
