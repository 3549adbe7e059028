#!/usr/bin/env bash
# The cost of syllex-lang's ordered streams as the vocabulary grows.
#
#   bash bench/languages.sh [BIN]     (BIN: folder of the syllex commands, default build)
#
# N words of 3 syllables (reused from the 85 of the inventory), 50 tokens a
# word, 4 words an utterance: the continuous rule with balanced counts and
# Frank et al. (2010)'s sentences rule, and the sentences rule with sentences
# of N words (every sentence an order of the whole vocabulary, where the
# sentences leave no slack and every token is tested word by word). The
# median wall time of 3 runs, from /usr/bin/time, output to /dev/null.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)
median() { sort -g | sed -n 2p; }
run() {
  for _ in 1 2 3; do
    /usr/bin/time -f "%e" "$bin/syllex-lang" "$@" -o /dev/null 2>&1 >/dev/null | tail -n 1
  done | median
}
printf 'words\ttokens\tcontinuous_s\tsentences_s\tsentences_of_N_s\n'
for n in 6 200 2000; do
  tokens=$((50 * n))
  common=(--random-words "$n" --syllables-per-word 3 --reuse-syllables --tokens "$tokens")
  printf '%s\t%s\t%s\t%s\t%s\n' "$n" "$tokens" \
    "$(run "${common[@]}" --balanced --words-per-utterance 4)" \
    "$(run "${common[@]}" --stream sentences --words-per-utterance 4)" \
    "$(run "${common[@]}" --stream sentences --words-per-utterance "$n")"
done
