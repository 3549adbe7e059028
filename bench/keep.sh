#!/usr/bin/env bash
# syllex-experiment --keep from 2,500 to 20,000 learners: the cost per
# learner should stay flat (each learner's stream and pairs written to their
# files as they come, the same-file check hashed), and the memory bounded by
# the battery's own results.
#
#   bash bench/keep.sh [BIN]     (BIN: folder of the syllex commands, default build)
#
# A two-condition design worked by hand (tests/commands/experiment_tp_by_hand),
# a TP model (the learner's cost is the battery's, not --keep's), 2 threads,
# no figures and no report; a second run into the same folder replaces the
# first's kept files. Prints the wall time, seconds per 1,000 learners and the
# peak resident memory (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d /tmp/syllex-keep.XXXXXX)
trap 'rm -rf "$work"' EXIT
definition=$root/tests/commands/experiment_tp_by_hand/tiny.yaml
printf '%8s %8s %12s %10s %12s\n' learners wall_s s_per_1000 peak_MB files
for learners in 2500 5000 10000 20000; do
  per=$((learners / 2))
  for run in first again; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$bin/syllex-experiment" "$definition" --model tp \
      --learners "$per" --keep --threads 2 --no-figures --no-report -q -o "$work/out" >/dev/null
  done
  read -r wall kilobytes <"$work/time"
  files=$(find "$work/out/keep" -type f | wc -l)
  awk -v n="$learners" -v w="$wall" -v k="$kilobytes" -v f="$files" \
    'BEGIN { printf "%8d %8.2f %12.3f %10.1f %12d\n", n, w, 1000 * w / n, k / 1024, f }'
  rm -rf "$work/out"
done
