#!/usr/bin/env bash
# Benchmark: how well each --fill-dry method recovers hourly rain that the hourly input
# lost, against the known truth of generated projects.
#
#   bench/fill.sh [NX] [NY] [DAYS]        (defaults 100 100 60)
#
# For each scenario of loss and each seed (BENCH_SEEDS, default "1 2 3 4"), generates a
# project with vrenk_genproject --truth and the loss, runs vrenk with each method
# (BENCH_METHODS, default none, uniform and neighbours with R from 1 to 8) and scores
# the output against the truth with fill_score on the dry cell-days (daily value above 0,
# no hourly rain in the input). The scenarios:
#
#   wedge   a wedge of 45 degrees of blocked beam, seen from the grid's centre, for the
#           second quarter of the days (a season of a longer run)
#   disc    a disc of 8 cells around the core of the wettest day's storm, that day
#   outage  the whole grid for 6 hours, the wettest of the second-wettest day
#
# Prints a Markdown table, per scenario and method, pooled over the seeds: the dry
# cell-days, the share of their daily amount in the output, the hourly RMSE and the
# correlation with the truth over their cell-hours, the mean error in the hour of the
# day's peak (over the cell-days whose output has a peak: a uniform day has none), and the
# share of the dry cell-days whose output peaks at most 1 hour from the true peak.
# Projects go to bench/data/fill/ and are removed after scoring.
#
# Environment: BENCH_BUILD_DIR=DIR uses the binaries in DIR (with fill_score, built with
# -DVRENK_BENCHMARKS=ON) and skips the build step.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source bench/common.sh
nx=${1:-100}
ny=${2:-100}
days=${3:-60}
for v in "$nx" "$ny" "$days"; do
  [[ $v =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/fill.sh [NX] [NY] [DAYS]" >&2; exit 2; }
done
seeds=${BENCH_SEEDS:-"1 2 3 4"}
methods=${BENCH_METHODS:-"none uniform neighbours:1 neighbours:1.5 neighbours:2 neighbours:3 neighbours:5 neighbours:8 neighbours:12"}
bench_build -DVRENK_BENCHMARKS=ON -- vrenk vrenk_genproject fill_score
vrenk=$build/vrenk
genproject=$build/tools/vrenk_genproject
score=$build/bench/fill/fill_score

work=$root/bench/data/fill
mkdir -p "$work"
results=$work/results.txt
: >"$results"

declare -A losses=([wedge]="--blank-wedge 45" [disc]="--blank-disc 8" [outage]="--blank-outage 6")
for scenario in wedge disc outage; do
  for seed in $seeds; do
    proj=$work/$scenario-$seed
    rm -rf "$proj"
    # shellcheck disable=SC2086
    "$genproject" --out "$proj" --nx "$nx" --ny "$ny" --days "$days" --seed "$seed" --truth ${losses[$scenario]} \
      >"$work/genproject.log"
    for method in $methods; do
      rm -f "$proj/radcl/merged_met.r2c"
      (cd "$proj" && "$vrenk" --fill-dry="$method" </dev/null >"$proj/console.txt" 2>&1) || {
        echo "bench: vrenk --fill-dry=$method failed in $proj; last lines:" >&2
        tail -n 20 "$proj/console.txt" >&2
        exit 1
      }
      echo "$scenario $method $("$score" "$proj")" >>"$results"
    done
    rm -rf "$proj"
    echo "bench: $scenario seed $seed scored" >&2
  done
done

# Pooled over the seeds, and over all scenarios.
awk -v methods="$methods" '
  {
    key[0] = $1; key[1] = "all"
    for (k = 0; k < 2; k++) {
      s = key[k] SUBSEP $2
      for (f = 3; f < NF; f += 2) sum[s, $f] += $(f + 1)
    }
  }
  function row(scenario, method,   s, n, corr, vo, vt, rec, rmse, peak) {
    s = scenario SUBSEP method
    n = sum[s, "hours"]
    if (n == 0) return
    rec = sum[s, "daily"] > 0 ? 100 * sum[s, "output"] / sum[s, "daily"] : 0
    rmse = sqrt(sum[s, "sqerr"] / n)
    vo = n * sum[s, "out2"] - sum[s, "output"] ^ 2
    vt = n * sum[s, "truth2"] - sum[s, "truth"] ^ 2
    corr = (vo > 0 && vt > 0) ? sprintf("%.3f", (n * sum[s, "cross"] - sum[s, "output"] * sum[s, "truth"]) / sqrt(vo * vt)) : "-"
    peak = sum[s, "peaks"] > 0 ? sprintf("%.2f", sum[s, "peak_err"] / sum[s, "peaks"]) : "-"
    near = sum[s, "peaks"] > 0 ? sprintf("%.0f %%", 100 * sum[s, "peak_near"] / sum[s, "cell_days"]) : "-"
    printf "| %s | %s | %d | %.1f %% | %.3f | %s | %s | %s |\n", scenario, method, sum[s, "cell_days"], rec, rmse, corr,
      peak, near
  }
  END {
    print "| scenario | method | dry cell-days | daily amount recovered | hourly RMSE (mm) | correlation | peak hour error (h) | peak within 1 h |"
    print "|---|---|---:|---:|---:|---:|---:|---:|"
    m = split(methods, ms, " ")
    split("wedge disc outage all", scenarios, " ")
    for (c = 1; c <= 4; c++)
      for (k = 1; k <= m; k++) row(scenarios[c], ms[k])
  }' "$results"
