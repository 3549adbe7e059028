#!/usr/bin/env bash
# What `make demo` runs once the commands are built: the research pipeline on
# the bundled example, from its gold segmentation to scores and test items,
# with a plot, then the fixed-file program. Every command is printed as it is
# run, so that it can be run again by hand.
#
#   tools/demo.sh BUILD EXAMPLE OUT
#
# BUILD holds the commands, EXAMPLE the example (gold.txt, items.tsv,
# param03.tmp, corpus.tmp); OUT, made anew, receives every output.
set -euo pipefail
build=${1:?usage: tools/demo.sh BUILD EXAMPLE OUT} example=${2:?} out=${3:?}
here=$(dirname "$0")
program=$(cd "$build" && pwd)/syllex

show() { # prints a command, then runs it
  echo "\$ $*"
  "$@"
}
step() { printf '\n== %s\n' "$*"; }

rm -rf "$out"
mkdir -p "$out"

step "syllex-prep: the gold segmentation without its word boundaries, the learner's input"
show "$build/syllex-prep" --from gold --to corpus "$example/gold.txt" -o "$out/corpus.txt"

step "syllex-segment: the learner hears it once (memory 150 bits, focus 25 bits)"
show "$build/syllex-segment" -q --params "$example/param03.tmp" "$out/corpus.txt" \
  -o "$out/segmented.txt" --lexicon "$out/lexicon.tsv" --curves "$out/curves.tsv" \
  --test-items "$example/items.tsv" --test-output "$out/items.tsv"

step "syllex-eval: its segmentation against the gold"
show "$build/syllex-eval" "$out/segmented.txt" "$example/gold.txt" >"$out/scores.tsv"
cat "$out/scores.tsv"

step "Test items after learning: words against part-words and non-words"
show /usr/bin/python3 "$here/demo_plot.py" "$out/items.tsv" "$out/curves.tsv" "$out/demo.png"

step "The fixed-file program syllex, in $out/fixed-file/ (reads param03.tmp and corpus.tmp)"
mkdir "$out/fixed-file"
cp "$example/param03.tmp" "$example/corpus.tmp" "$out/fixed-file/"
echo "\$ (cd $out/fixed-file && $program)"
(cd "$out/fixed-file" && "$program")
echo
echo "The lexicon's size and its first chunks, shortest codelength first:"
head -9 "$out/fixed-file/result03.tmp"

step "Outputs, in $out/"
cat <<EOF
corpus.txt       the learner's input, made from $example/gold.txt
segmented.txt    the learner's segmentation, in the gold format
lexicon.tsv      the final lexicon: rank word codelength frequency syllables id
curves.tsv       the target words' codelength over the ten tenths of the input
items.tsv        the test items' measures: item class live codelength bits pieces
scores.tsv       the twelve scores of the segmentation against the gold
demo.png         bits of every test item by class, and the target words' curves
fixed-file/      the fixed-file program's run: result03.tmp (the lexicon), graph03.tmp (curves)
EOF
