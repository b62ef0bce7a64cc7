#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for SECONDS seconds on a working copy of its seed corpus.
#   bash fuzz/run.sh [--keep] SECONDS [TARGET...]
# Prints one line per target; exits non-zero when a target found a crash, a leak, undefined
# behaviour, a time-out or an out-of-memory. Crash inputs go to build/fuzz/artifacts/<target>/,
# logs to build/fuzz/logs/<target>.log. Without --keep the committed corpus is never written
# to; with --keep, the inputs of the run that reach code the seeds do not are merged
# (minimised by libFuzzer's -merge=1) into fuzz/corpus/<target>/, for review before commit.
set -uo pipefail
cd "$(dirname "$0")/.."

all_targets=(fuzz_keyword_line fuzz_event_file fuzz_pdl fuzz_r2c fuzz_time_stamp fuzz_netcdf)
keep=0
if [ "${1:-}" = --keep ]; then
  keep=1
  shift
fi
seconds="${1:-}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: bash fuzz/run.sh [--keep] SECONDS [TARGET...]   (targets: ${all_targets[*]})" >&2
  exit 2
fi
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# The longest input worth trying: a line or a few lines for the line parsers, whole
# small files for the readers.
max_len() {
  case "$1" in
    fuzz_keyword_line) echo 8192 ;;
    fuzz_time_stamp) echo 1024 ;;
    fuzz_pdl) echo 4096 ;;
    fuzz_event_file) echo 16384 ;;
    fuzz_netcdf) echo 4096 ;;
    *) echo 65536 ;;
  esac
}

build=build/fuzz
cmake --preset fuzz >/dev/null || { echo "fuzz: configure failed" >&2; exit 2; }
cmake --build "$build" --target "${targets[@]}" || { echo "fuzz: build failed" >&2; exit 2; }

mkdir -p "$build/logs"
failed=0
for target in "${targets[@]}"; do
  work="$build/corpus-work/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts"
  # Seeds join whatever earlier runs found; nothing goes back into fuzz/corpus.
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  dict=()
  [ -f "fuzz/dict/$target.dict" ] && dict=(-dict="fuzz/dict/$target.dict")
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$build/fuzz/$target" "$work" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -max_len="$(max_len "$target")" -artifact_prefix="$artifacts/" -print_final_stats=1 \
      >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  files=$(find "$work" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    echo "$target: ok, ${runs:-?} runs in ${seconds} s, corpus $files inputs"
    if [ "$keep" = 1 ]; then
      seeds="fuzz/corpus/$target"
      before=$(find "$seeds" -type f | wc -l)
      if "$build/fuzz/$target" -merge=1 "$seeds" "$work" -max_len="$(max_len "$target")" \
           "${dict[@]}" >"$build/logs/$target.merge.log" 2>&1; then
        after=$(find "$seeds" -type f | wc -l)
        echo "$target: kept $((after - before)) new inputs in $seeds (review them before committing)"
      else
        failed=1
        echo "$target: FAILED to merge into $seeds -- log $build/logs/$target.merge.log"
      fi
    fi
  else
    failed=1
    what=$(grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|invariant broken' "$log")
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    echo "$target: FAILED (status $status): ${what:-see log} ${artifact:+-- input $artifact} -- log $log"
  fi
done
exit "$failed"
