#!/usr/bin/env bash
# CTest's browser check of report.html: runs syllex-experiment on every
# shipped definition (by name, 4 learners a condition) into a scratch folder
# and opens its report.html in headless Chromium (check_report.py). The
# screenshot is kept as BIN/report-screenshot.png. Exits 77 (skipped) when
# Chromium, chromedriver or python3-selenium is missing.
#
#   tests/browser/run.sh BIN
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=$("$bin/syllex-experiment" --list | tail -n +2 | cut -f1)
# shellcheck disable=SC2086
"$bin/syllex-experiment" $names --models /dev/stdin --learners 4 -q -o "$work/run" >/dev/null <<'YAML' || exit 1
models:
  - {memory: 150, focus: 25}
  - {label: "population $m$ \u00b1 sd_1", memory: 120, memory_sd: 30, focus: 25}
  - {model: tp, measure: btp}
YAML
exec /usr/bin/python3 "$here/check_report.py" "$work/run/report.html" "$bin/report-screenshot.png"
