#!/usr/bin/env bash
# The cost of the fit: the example's 200-setting grid (workflow/examples/
# fit_frank2010.yaml: 100 learners a condition, two seed sets, tau and epsilon
# fitted for every setting and set, 20 settings a job) through
# workflow/fit.smk on 2 cores, then the comparison, its figures and pages.
#
#   bash bench/fit.sh [BIN [RESULTS]]   (BIN: folder of the syllex commands,
#                                        default build; RESULTS: keep the fit
#                                        there, default a scratch folder)
#
# Prints, for the grid and for the rest: the wall time, the processor time of
# Snakemake and its jobs (user + system, /usr/bin/time), the sum of
# grid.tsv's seconds (each run's wall time shared over its settings) and the
# load average before and after. Run it on a quiet machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d /tmp/syllex-fit.XXXXXX)
trap 'rm -rf "$work"' EXIT
results=${2:-$work/fit}
mkdir -p "$results"
results=$(cd "$results" && pwd)
export MPLBACKEND=Agg
config=workflow/examples/fit_frank2010.yaml

step() {  # step NAME TARGET...: runs snakemake for the targets, timed
  local name=$1
  shift
  echo "== $name (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  (cd "$root" && /usr/bin/time -f "%e %U %S" -o "$work/time-$name" \
    snakemake -s workflow/fit.smk --cores 2 --configfile "$config" \
    --config bin="$bin" results="$results" --quiet all -- "$@" >"$work/log-$name" 2>&1) ||
    { tail -30 "$work/log-$name"; exit 1; }
  read -r wall user system <"$work/time-$name"
  printf "%s: wall %.0f s, processor %.0f s (user %.0f + system %.0f); load average after %s\n" \
    "$name" "$wall" "$(echo "$user + $system" | bc)" "$user" "$system" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
}

step grid "$results/grid.tsv" "$results/best.tsv"
awk -F'\t' '
  NR == 1 { for (i = 1; i <= NF; i++) { if ($i == "seconds") c = i; if ($i == "seed_set") s = i }; next }
  { sum += $c; rows++; if ($s > sets) sets = $s }
  END { printf "grid.tsv: %d settings x %d seed sets; runs %.0f s in all, %.2f s a setting and set\n", rows / sets, sets, sum, sum / rows }' \
  "$results/grid.tsv"
step comparison all
echo "results: $results"
