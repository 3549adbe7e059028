#!/usr/bin/env bash
# The cost of the experiment battery and of a fit.
#
#   bash bench/battery.sh [BIN]     (BIN: folder of the syllex commands, default build)
#
# 1. The three experiments of Frank et al. (2010), 100 learners a condition
#    (19 conditions, 1,900 learners), one model setting: syllex-experiment
#    timed by hyperfine on 2 threads and on 1, without figures, and on 2 with
#    them.
# 2. A 100-setting fit grid (10 memory x 2 focus x 5 memory sd) through the
#    workflow on 2 cores, 50 settings a job and 1 a job: the wall time, the
#    sum of the settings' own times (grid.tsv's seconds, one syllex-experiment
#    on 1 thread each) and the mean per setting; the overhead is the wall time
#    over half that sum.
# Run it on a quiet machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d /tmp/syllex-battery.XXXXXX)
trap 'rm -rf "$work"' EXIT
frank=$root/experiments/frank2010.yaml

echo "== the Frank et al. (2010) battery, 1,900 learners"
hyperfine --warmup 1 --runs 5 --export-markdown "$work/battery.md" \
  -n "2 threads" "$bin/syllex-experiment $frank --threads 2 --no-figures -q -o $work/b" \
  -n "1 thread" "$bin/syllex-experiment $frank --threads 1 --no-figures -q -o $work/b" \
  -n "2 threads, figures" "$bin/syllex-experiment $frank --threads 2 -q -o $work/b" >/dev/null
cat "$work/battery.md"

echo "== a 100-setting fit grid, 2 cores"
for per in 50 1; do
  cat >"$work/fit-$per.yaml" <<YAML
bin: $bin
results: $work/fit-$per
definitions: [$frank]
grid:
  memory: [50, 60, 70, 80, 90, 100, 110, 120, 135, 150]
  focus: [10, 25]
  memory_sd: [0, 10, 20, 40, 60]
settings_per_job: $per
compare: {tp: []}
YAML
  start=$(date +%s.%N)
  (cd "$work" && snakemake -s "$root/workflow/fit.smk" --cores 2 --configfile "fit-$per.yaml" \
    --quiet all -- "$work/fit-$per/grid.tsv" >"$work/log-$per" 2>&1) || { tail "$work/log-$per"; exit 1; }
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  awk -F'\t' -v wall="$wall" -v per="$per" '
    NR == 1 { for (i = 1; i <= NF; i++) if ($i == "seconds") c = i; next }
    { s += $c; n++ }
    END { printf "settings_per_job %2d: %d settings, wall %.1f s; settings %.1f s in all, %.2f s each; wall / (sum / 2) = %.2f\n", per, n, wall, s, s / n, wall / (s / 2) }' \
    "$work/fit-$per/grid.tsv"
done
