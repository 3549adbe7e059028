#!/usr/bin/env bash
# The cost of the experiment battery, for the learner and for the peer models.
#
#   bash bench/battery.sh [BIN]     (BIN: folder of the syllex commands, default build)
#
# 1. The three experiments of Frank et al. (2010), 100 learners a condition
#    (19 conditions, 1,900 learners), the learner at its defaults:
#    syllex-experiment timed by hyperfine on 2 threads and on 1, without
#    figures, and on 2 with them.
# 2. The same battery for PARSER (Perruchet & Vinter, 1998; one run over each
#    of the 1,900 streams), for TP as Frank et al. scored it and for their
#    resource-limited TP, on 2 threads and 1, without figures.
# Every run includes the likelihood fit of tau and epsilon. The fit's own
# benchmark is bench/fit.sh. Run it on a quiet machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d /tmp/syllex-battery.XXXXXX)
trap 'rm -rf "$work"' EXIT
frank=$root/experiments/frank2010.yaml
run="$bin/syllex-experiment $frank --no-figures -q -o $work/b"

echo "== the Frank et al. (2010) battery, 1,900 learners, the learner"
hyperfine --warmup 1 --runs 5 --export-markdown "$work/battery.md" \
  -n "2 threads" "$run --threads 2" \
  -n "1 thread" "$run --threads 1" \
  -n "2 threads, figures" "$bin/syllex-experiment $frank --threads 2 -q -o $work/b" >/dev/null
cat "$work/battery.md"

echo "== the same battery, the peer models"
hyperfine --warmup 1 --runs 5 --export-markdown "$work/peers.md" \
  -n "PARSER, 2 threads" "$run --model parser --threads 2" \
  -n "PARSER, 1 thread" "$run --model parser --threads 1" \
  -n "TP, Frank et al.'s scoring, 1 thread" \
  "$run --model tp --score product --smoothing 0 --threads 1" \
  -n "TP on 4 % of the data, 1 thread" \
  "$run --model tp --score product --smoothing 32 --data-fraction 0.04 --threads 1" >/dev/null
cat "$work/peers.md"
