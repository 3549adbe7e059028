#!/usr/bin/env bash
# The battery's worst cases, each with the build to measure and, when given,
# an older build to compare (the figures in README.md, "The battery's worst
# cases").
#
#   bash bench/battery_worst.sh [BIN [OLD_BIN]]   (default build; no old build)
#
# 1. Summaries: 60 TP models x C conditions x 10 learners, C = 100, 300,
#    1,000 (a tiny design of two words); wall time and time per (model x
#    condition x learner). The summaries used to compare every learner with
#    every (model, condition): O(models^2 x conditions^2 x learners).
# 2. Threads: --threads 100000 under an address space of 1 GB, 400 learners.
# 3. A design over the lexicon's limit (5,001 words, 10,002 syllables), 2
#    learners: how long before the refusal, and the peak memory.
# 4. Budgets: a condition of 10^9 tokens; 10,000 learners with 100,000
#    bootstrap resamples; 2,000,000 trials a learner: how long before the
#    refusal (the old build is stopped after 20 s or 2 GB).
# Run it on a quiet machine; /usr/bin/time gives wall seconds and peak KB.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)
old=${2:+$(cd "$2" && pwd)}
work=$(mktemp -d /tmp/syllex-worst.XXXXXX)
trap 'rm -rf "$work"' EXIT

builds=("$bin")
[ -n "$old" ] && builds+=("$old")

# run LABEL CMD...: wall seconds, peak KB and exit status, stopped after 20 s
# and 2 GB of address space.
run() {
  local label=$1
  shift
  (ulimit -v 2000000; /usr/bin/time -f "%e %M" -o "$work/time" timeout 20 "$@" \
    >/dev/null 2>"$work/err")
  local status=$?
  read -r seconds kb < <(tail -1 "$work/time") || { seconds=NA kb=NA; }
  [ "$status" = 124 ] && seconds=">20"
  printf '%-58s %8s s %9s KB  exit %3s  %s\n' "$label" "$seconds" "$kb" "$status" \
    "$(grep -v "^Run '" "$work/err" | grep -v '^Command' | head -1 | cut -c1-70)"
}

echo "== 1. summaries: 60 TP models x C conditions x 10 learners"
{
  echo "models:"
  for m in $(seq 60); do echo "  - {label: tp$m, model: tp}"; done
} >"$work/models.yaml"
for c in 100 300 1000; do
  {
    echo "citation: many conditions"
    echo "experiments:"
    echo "  - name: many"
    echo "    report: percent-correct"
    echo "    human_source: none"
    echo "    design: {words: [a/b, c/d], frequencies: [2, 1], foils: shifted-part-words}"
    echo "    conditions:"
    for i in $(seq "$c"); do
      echo "      - {value: $i, human: {n: 10, percent_correct: 50, sem: 1}}"
    done
  } >"$work/many-$c.yaml"
  for b in "${builds[@]}"; do
    start=$(date +%s.%N)
    "$b/syllex-experiment" "$work/many-$c.yaml" --models "$work/models.yaml" --learners 10 \
      --bootstrap 100 --no-figures -q -o "$work/out" >/dev/null
    wall=$(echo "$(date +%s.%N) - $start" | bc)
    awk -v b="$b" -v c="$c" -v w="$wall" \
      'BEGIN { printf "%-40s C = %4d: %7.2f s, %.2f us a model x condition x learner\n", b, c, w, 1e6 * w / (60 * c * 10) }'
  done
done

echo "== 2. threads: 100,000 asked, 1 GB of address space"
for b in "${builds[@]}"; do
  run "$b" bash -c "ulimit -v 1000000; '$b/syllex-experiment' \
    '$root/tests/commands/experiment_threads_not_had/small.yaml' --learners 200 \
    --threads 100000 --no-figures -q -o '$work/threads'"
done

echo "== 3. a design over the lexicon's limit: 5,001 words, 10,002 syllables"
/usr/bin/python3 - "$work/wide.yaml" <<'PY'
import sys
inventory = [f"s{i}" for i in range(10002)]
with open(sys.argv[1], "w") as out:
    out.write("citation: wide\nexperiments:\n  - name: wide\n    report: percent-correct\n"
              "    human_source: none\n    design: {word_lengths: [" + ", ".join(["2"] * 5001) +
              "], inventory: [" + ", ".join(inventory) + "], tokens: 10002, "
              "foils: shifted-part-words}\n    conditions:\n"
              "      - {value: 1, human: {n: 1, percent_correct: 50, sem: 1}}\n")
PY
for b in "${builds[@]}"; do
  run "$b" "$b/syllex-experiment" "$work/wide.yaml" --learners 2 --no-figures -q -o "$work/wide"
done

echo "== 4. budgets"
cat >"$work/huge.yaml" <<'YAML'
citation: huge
experiments:
  - name: huge
    report: percent-correct
    human_source: none
    design: {words: [a/b, c/d], tokens: 1000000000, foils: shifted-part-words}
    conditions:
      - {value: 1, human: {n: 1, percent_correct: 50, sem: 1}}
YAML
small=$root/tests/commands/experiment_threads_not_had/small.yaml
for b in "${builds[@]}"; do
  run "$b: 10^9 tokens" "$b/syllex-experiment" "$work/huge.yaml" --learners 2 --no-figures -q \
    -o "$work/huge"
  run "$b: 10^4 learners, 10^5 resamples" "$b/syllex-experiment" "$small" --learners 10000 \
    --bootstrap 100000 --no-figures -q -o "$work/boot"
  run "$b: 2x10^6 trials" "$b/syllex-experiment" "$small" --trials 2000000 --no-figures -q \
    -o "$work/trials"
done
